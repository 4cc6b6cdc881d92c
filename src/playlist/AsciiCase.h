// Letter case of ASCII only: file extensions and list keywords are compared the way the
// player's file system and list format do, whatever the locale.
#pragma once

#include <string>

inline char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Whether `s` starts (ends) with `upper`, given in capitals, ignoring the case of letters.
inline bool StartsWithIgnoringCase(const std::string& s, const std::string& upper) {
    if (s.size() < upper.size())
        return false;
    for (size_t i = 0; i < upper.size(); ++i)
        if (AsciiUpper(s[i]) != upper[i])
            return false;
    return true;
}
inline bool EndsWithIgnoringCase(const std::string& s, const std::string& upper) {
    return s.size() >= upper.size() &&
           StartsWithIgnoringCase(s.substr(s.size() - upper.size()), upper);
}
