#include "trackinfo/Cp936.h"

#include <cerrno>
#include <iconv.h>

namespace cp936 {
namespace {

// One iconv descriptor per call: conversions are rare (one per tag field) and this keeps
// the functions safe to call from any thread.
class Converter {
  public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts one character (or as much as fits) from in; returns false on an
    // invalid or incomplete sequence, leaving in unchanged.
    bool Step(const char*& in, size_t& inLeft, std::string& out) {
        char buf[16];
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        char* inPtr = const_cast<char*>(in);
        size_t r = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf, size_t(outPtr - buf));
        in = inPtr;
        if (r != size_t(-1))
            return true;
        return errno == E2BIG; // buffer full: progress was made, call again
    }

  private:
    iconv_t m_cd;
};

size_t Utf8SequenceLength(unsigned char c) {
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t ValidSequenceAt(const std::string& s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = Utf8SequenceLength(c);
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    if (n >= 3) {
        auto c1 = static_cast<unsigned char>(s[i + 1]);
        if (c == 0xE0 && c1 < 0xA0)
            return 0; // overlong
        if (c == 0xED && c1 >= 0xA0)
            return 0; // surrogate
        if (c == 0xF0 && c1 < 0x90)
            return 0; // overlong
        if (c == 0xF4 && c1 >= 0x90)
            return 0; // beyond U+10FFFF
    }
    return n;
}

} // namespace

bool IsValidUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        size_t n = ValidSequenceAt(bytes, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string ToUtf8(const std::string& bytes) {
    std::string out;
    Converter conv("UTF-8", "CP936");
    const char* in = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        if (conv.Ok() && conv.Step(in, left, out))
            continue;
        // Not GBK here: show the byte as a replacement character and go on after it.
        out += "\xEF\xBF\xBD";
        ++in;
        --left;
    }
    return out;
}

namespace {

// Calls take(piece, sourceLength) for each character of text in turn, piece being its
// CP936 bytes or empty when it has none; stops when take returns false.
template <class Take> void EachCharacter(const std::string& text, Take take) {
    Converter conv("CP936", "UTF-8");
    for (size_t i = 0; i < text.size();) {
        size_t n = ValidSequenceAt(text, i);
        std::string piece;
        if (n == 0) {
            n = 1;
        } else {
            const char* in = text.data() + i;
            size_t left = n;
            if (!conv.Ok() || !conv.Step(in, left, piece) || left != 0)
                piece.clear();
        }
        if (!take(piece))
            return;
        i += n;
    }
}

} // namespace

std::string FromUtf8(const std::string& text, size_t maxBytes) {
    std::string out;
    EachCharacter(text, [&](std::string piece) {
        if (piece.empty())
            piece = "?";
        if (out.size() + piece.size() > maxBytes)
            return false;
        out += piece;
        return true;
    });
    return out;
}

size_t EncodedSize(const std::string& text) {
    size_t size = 0;
    EachCharacter(text, [&](const std::string& piece) {
        if (piece.empty()) {
            size = std::string::npos;
            return false;
        }
        size += piece.size();
        return true;
    });
    return size;
}

} // namespace cp936
