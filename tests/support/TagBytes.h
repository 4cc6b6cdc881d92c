// Builds ID3v1 tags and files holding them, for the tag tests.
#pragma once

#include <string>

struct TagFields {
    std::string title, artist, album, year, comment; // raw bytes, cut or zero-padded
    unsigned char genre = 0;
};

inline std::string Field(const std::string& bytes, size_t width) {
    std::string f = bytes.substr(0, width);
    f.resize(width, '\0');
    return f;
}

inline std::string TagBytes(const TagFields& t) {
    return "TAG" + Field(t.title, 30) + Field(t.artist, 30) + Field(t.album, 30) +
           Field(t.year, 4) + Field(t.comment, 30) + std::string(1, char(t.genre));
}

// Audio stand-in: a frame header and filler bytes that hold no further sync.
inline std::string AudioBytes(size_t n) {
    std::string a = "\xFF\xFB\x90\xC4";
    while (a.size() < n)
        a += char('a' + a.size() % 26);
    a.resize(n);
    return a;
}
