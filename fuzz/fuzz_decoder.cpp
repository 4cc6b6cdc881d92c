// Feeds arbitrary bytes to CMp3Decoder as a file: Open, then FillBuffer in player-sized
// blocks until the end of the stream. A stream that never ends is a bug: abort.
#include "engine/Mp3Decoder.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
std::string TempPath() {
    static std::string path;
    if (path.empty()) {
        char tmpl[] = "/tmp/fuzz_decoder-XXXXXX";
        const int fd = mkstemp(tmpl);
        if (fd < 0)
            std::abort();
        close(fd);
        path = tmpl;
        std::atexit([] { unlink(path.c_str()); });
    }
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = TempPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    auto decoder = std::make_unique<CMp3Decoder>();
    decoder->Open(path.c_str());
    if (decoder->m_bOpen.load() != 1)
        return 0;
    static char block[48000 / 15 * 4];
    // Every frame takes at least a few bytes of input, so the end comes long before this.
    const size_t bound = 64 + size;
    size_t calls = 0;
    while (decoder->m_bEndOfStream.load() == 0) {
        decoder->FillBuffer(block, sizeof block);
        if (++calls > bound)
            std::abort();
    }
    return 0;
}
