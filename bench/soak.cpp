// Soak: switches tracks as fast as the engines take them, as a user holding Next does, through
// the test rig's private sound server, and reports the process's descriptors, threads and
// resident memory at the start, after the first round of the list (the framework's registry,
// pools and caches set up) and at the end. Each switch stops and deletes the engine that plays
// and starts the next file's, as the main window does.
//   bench_soak [SWITCHES [FILE...]]   default: 2000 switches over the fixtures' MP3, WAV and
//                                     MIDI files
#include "Process.h"
#include "SoundRig.h"
#include "engine/MediaPlayer.h"
#include "engine/Mp3Player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

long ResidentKiB() {
    std::ifstream f("/proc/self/statm");
    long size = 0, resident = 0;
    f >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Report(const char* when, int switches, int failed) {
    std::printf("%-6s switches=%d failed=%d descriptors=%d threads=%d rss_kib=%ld\n", when,
                switches, failed, testsupport::DescriptorCount(), testsupport::ThreadCount(),
                ResidentKiB());
    std::fflush(stdout);
}

bool IsMp3(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
}

struct Engines {
    std::unique_ptr<CMp3Player> mp3;
    std::unique_ptr<CMediaPlayer> media;

    void Stop() {
        if (media)
            media->Stop();
        media.reset();
        if (mp3)
            mp3->Stop();
        mp3.reset();
    }
    bool Start(const std::string& path) {
        Stop();
        if (IsMp3(path)) {
            mp3 = std::make_unique<CMp3Player>(path.c_str());
            return mp3->LastError() == 0;
        }
        media = std::make_unique<CMediaPlayer>();
        bool ok = media->CreateGraph() && media->RenderFile(path.c_str());
        return media->Play() && ok;
    }
};

} // namespace

int main(int argc, char** argv) {
    const int switches = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::vector<std::string> files(argv + std::min(argc, 2), argv + argc);
    if (files.empty())
        files = {MELODECK_FIXTURES "/playback/tone-1khz-0.6s-stereo-44100.mp3",
                 MELODECK_FIXTURES "/media/tone-440-3s.wav",
                 MELODECK_FIXTURES "/playback/tone-3445hz-2s-mono-44100.mp3",
                 MELODECK_FIXTURES "/media/steps-440-660-880.wav",
                 MELODECK_FIXTURES "/media/a4-ocarina-3s.mid"};
    Report("start", 0, 0);
    if (!testsupport::SoundRig::Get() || !media::MediaStartup()) {
        std::fprintf(stderr, "bench_soak: no sound rig or media framework\n");
        return 1;
    }
    Engines engines;
    int failed = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < switches; ++i) {
        if (!engines.Start(files[size_t(i) % files.size()])) {
            ++failed;
            if (std::getenv("SOAK_VERBOSE"))
                std::fprintf(stderr, "failed: %s\n", files[size_t(i) % files.size()].c_str());
        }
        if (i + 1 == int(files.size()))
            Report("warm", i + 1, failed);
        else if ((i + 1) % 250 == 0)
            Report("after", i + 1, failed);
    }
    engines.Stop();
    // Threads the framework's pools end after a while.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    Report("end", switches, failed);
    std::printf("seconds=%.1f live_graphs=%d\n", seconds, media::LiveGraphs());
    media::MediaShutdown();
    return 0;
}
