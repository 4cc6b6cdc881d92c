/*
 * Checks the CP936 conversions, the UTF-8 validator and the size calculation against small tables,
 * with the failing input named by SCOPED_TRACE.
 */
#include "trackinfo/Cp936.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp936, RoundTripsChineseText) {
    const char* texts[] = {"", "abc", "你好，世界", "单声道 Layer 3"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        // This shows that the two directions agree with each other, not that the CP936 bytes
        // between them are right.
        EXPECT_EQ(cp936::ToUtf8(cp936::FromUtf8(t)), t);
    }
}

TEST(Cp936, Utf8Validation) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"你好", true},
        {"\xC4\xE3\xBA\xC3", false},
        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF0\x9F\x8E\xB5", true},
        {"\xE4\xBD", false},
        {"\xF4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(cp936::IsValidUtf8(c.bytes), c.valid);
    }
}

TEST(Cp936, EncodedSizeCountsBytesAndRefusesWhatCp936CannotHold) {
    struct Case {
        std::string text;
        size_t size;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"你好", 4},
        {"單聲道", 6},                           // traditional characters are in GBK too
        {"\xF0\x9F\x8E\xB5", std::string::npos}, // an emoji
        {"a\xC4\xE3", std::string::npos},        // not UTF-8
    };
    // Sizes are in CP936 bytes, two for each Chinese character here. One unusable character
    // refuses the whole text, even after a good "a", and npos keeps that apart from the 0 of empty
    // text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cp936::EncodedSize(c.text), c.size);
    }
}

} // namespace
