#include "platform/media/JoinFormat.h"

#include "platform/file/FileIo.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace media {

namespace {

// The fmt chunk is looked for among the first chunks only: a header larger than this is
// left to the graph (the file starts at the end instead of joining).
constexpr int64_t kHeaderLimit = 64 * 1024;
constexpr uint16_t kWaveExtensible = 0xFFFE;

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The fields of a RIFF WAVE file's fmt chunk that decide its decoded format: format tag,
// channels, rate and bits, and for the extensible form the channel mask and sub-format.
std::string WaveKey(int fd) {
    int64_t at = 12;
    unsigned char head[8];
    while (at < kHeaderLimit && ReadFileAt(fd, head, 8, at) == 8) {
        const uint32_t size = Le32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            const size_t want = size < sizeof fmt ? size : sizeof fmt;
            if (want < 16 || ReadFileAt(fd, fmt, want, at + 8) != want)
                return {};
            const uint16_t tag = uint16_t(fmt[0] | fmt[1] << 8);
            std::string key = "wave:";
            key.append(reinterpret_cast<const char*>(fmt), 8);      // tag, channels, rate
            key.append(reinterpret_cast<const char*>(fmt + 14), 2); // bits per sample
            if (tag == kWaveExtensible) {
                if (want < 40)
                    return {};
                key.append(reinterpret_cast<const char*>(fmt + 20), 20); // mask, sub-format
            }
            return key;
        }
        at += 8 + int64_t(size) + (size & 1); // chunks are padded to even lengths
    }
    return {};
}

} // namespace

std::string JoinFormat(const char* path) {
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return {};
    std::string key;
    unsigned char head[12];
    if (ReadFileAt(fd, head, 12, 0) == 12) {
        if (std::memcmp(head, "MThd", 4) == 0)
            key = "midi";
        else if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "RMID", 4) == 0)
            key = "midi";
        else if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
            key = WaveKey(fd);
    }
    ::close(fd);
    return key;
}

} // namespace media
