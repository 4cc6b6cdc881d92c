// Fuzz input goes through real files: the readers under test open paths.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzfile {

// A folder of this process's own, made once and removed with its files at exit.
inline const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/melodeck-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        return std::string(pattern);
    }();
    static const bool cleanup =
        std::atexit([] {
            for (const char* name : {"track.mp3", "in.m3u", "out.m3u", "config.cfg"})
                unlink((folder + "/" + name).c_str());
            rmdir(folder.c_str());
        }) == 0;
    (void)cleanup;
    return folder;
}

inline std::string Write(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = Folder() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path;
}

} // namespace fuzzfile
