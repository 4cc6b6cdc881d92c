// Measures the media-framework player on one file, through the test rig's private sound
// server: the delay from CreateGraph to the first audible sample in the sink's recording,
// the process's CPU use while the file plays, and its peak resident memory.
//   bench_media_player FILE   prints one line of key=value pairs
#include "Pcm.h"
#include "SoundRig.h"
#include "engine/MediaPlayer.h"

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double Since(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_media_player FILE\n");
        return 2;
    }
    testsupport::SoundRig* rig = testsupport::SoundRig::Get();
    if (!rig || !media::MediaStartup())
        return 1;
    const int rate = 48000;
    double renderS = 0, delayS = -1, cpuPercent = 0, playedS = 0;
    bool rendered = false;
    {
        testsupport::SoundRig::Recording rec(*rig, rate);
        // The recording is running: its sample 0 is about now.
        const Clock::time_point recStart = Clock::now();
        const Clock::time_point t0 = Clock::now();
        CMediaPlayer* player = new CMediaPlayer;
        rendered = player->CreateGraph() && player->RenderFile(argv[1]);
        const Clock::time_point t1 = Clock::now();
        renderS = Since(t0, t1);
        const double cpu0 = CpuSeconds();
        player->Play();
        double pos = 0, dur = -1;
        for (int i = 0; rendered && i < 600; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            player->GetCurrentPosition(pos);
            if (player->GetDuration(dur) && pos >= dur)
                break;
        }
        const Clock::time_point t2 = Clock::now();
        playedS = Since(t1, t2);
        cpuPercent = 100.0 * (CpuSeconds() - cpu0) / playedS;
        player->Stop();
        delete player;
        auto left = testsupport::Channel(rec.Stop(), 0);
        long first = testsupport::FirstAbove(left, 100);
        if (first >= 0)
            delayS = double(first) / rate - Since(recStart, t0);
    }
    media::MediaShutdown();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf(
        "file=%s rendered=%d render_ms=%.0f first_sound_ms=%.0f play_s=%.2f cpu_percent=%.1f "
        "peak_rss_mb=%.1f\n",
        argv[1], rendered ? 1 : 0, renderS * 1000, delayS * 1000, playedS, cpuPercent,
        u.ru_maxrss / 1024.0);
    return rendered ? 0 : 1;
}
