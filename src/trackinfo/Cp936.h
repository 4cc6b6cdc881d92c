// The ID3v1 tag's text is code page 936 (GBK) bytes; the rest of the program speaks UTF-8.
// These two conversions are the only place where the two meet.
#pragma once

#include <cstddef>
#include <string>

namespace cp936 {

// CP936 bytes to UTF-8. A byte sequence that is not GBK becomes U+FFFD, one per byte.
std::string ToUtf8(const std::string& bytes);

// UTF-8 to CP936 bytes, at most maxBytes of them, never cutting a double-byte character.
// Characters GBK cannot hold (and broken UTF-8) become '?'.
std::string FromUtf8(const std::string& text, size_t maxBytes = std::string::npos);

// The number of CP936 bytes that hold text, or std::string::npos when a character cannot
// be held (or the text is not UTF-8).
size_t EncodedSize(const std::string& text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const std::string& bytes);

} // namespace cp936
