// mdprobe play FILE [SECONDS]: plays an MP3 file through CMp3Player until the end of the
// stream (or SECONDS), printing every 200 ms the elapsed and estimated seconds and the 32
// band values the spectrum view draws; then stops the player.
#include "Command.h"

#include "engine/Mp3Player.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int Play(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: mdprobe play FILE [SECONDS]\n");
        return 2;
    }
    double limit = -1;
    if (argc == 3) {
        char* end = nullptr;
        // strtod leaves end at the first character it could not use, so "12x" is rejected instead
        // of being read as 12.
        limit = std::strtod(argv[2], &end);
        if (!end || *end || limit < 0) {
            std::fprintf(stderr, "mdprobe play: SECONDS must be a number >= 0\n");
            return 2;
        }
    }
    using Clock = std::chrono::steady_clock;
    // Taken before the player is created, so the time spent opening the file counts towards
    // SECONDS.
    const auto start = Clock::now();
    CMp3Player player(argv[1]);
    int32_t error = player.LastError();
    // If no output was opened the loop is skipped, and the command goes straight to Stop and the
    // error line.
    bool playing = player.m_pWaveOut && player.m_pWaveOut->m_bOpen.load() == 1;
    for (auto next = start; playing;) {
        double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (player.m_bEndOfStream.load(std::memory_order_relaxed) == 1 ||
            (limit >= 0 && t >= limit))
            break;
        // Deadlines are counted from the start, not from the end of the last report, so printing
        // time does not add up. The limit is tested before each wait: with 0.5 and a quick start,
        // reports come at about 0.2, 0.4 and 0.6 s, and 0 gives none.
        next += std::chrono::milliseconds(200);
        std::this_thread::sleep_until(next);
        const CMp3Decoder& d = *player.m_pDecoder;
        std::string line =
            "elapsed=" + std::to_string(d.m_nElapsed.load(std::memory_order_relaxed)) +
            " duration=" + std::to_string(d.m_nDuration.load(std::memory_order_relaxed)) +
            " bands=";
        for (int i = 0; i < 32; ++i) {
            if (i)
                line += ',';
            line += std::to_string(d.m_nBands[i].load(std::memory_order_relaxed));
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        // Read again after each report, so the exit status reflects the last value seen before
        // Stop.
        error = player.LastError();
    }
    player.Stop();
    std::printf("stopped error=0x%X\n", unsigned(error));
    return error == 0 ? 0 : 1;
}

} // namespace

MDPROBE_COMMAND(play, "play",
                "FILE [SECONDS]  play an MP3; prints elapsed, duration, bands every 200 ms", Play);
