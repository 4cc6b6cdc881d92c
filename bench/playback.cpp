// Measures MP3 playback through CMp3Player into the private null-sink rig:
//   - delay from construction to the first non-silent sample at the sink (median of 5);
//   - CPU use of the feeder thread (and of the whole process) while playing a 44.1 kHz file,
//     from /proc over SECONDS (default 30);
//   - peak resident memory of the process before and after playing.
// bench_playback [SECONDS] [FILE]; without FILE a 44.1 kHz stereo 128 kbit/s file of music-like
// content (tones over pink noise) is made with sox and lame.
#include "engine/Mp3Player.h"

#include "Pcm.h"
#include "SoundRig.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using testsupport::SoundRig;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSinkRate = 48000;

long StatusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size());
    return -1;
}

// utime + stime in clock ticks of a thread (or the process when tid is empty).
long long CpuTicks(const std::string& tid) {
    std::ifstream f(tid.empty() ? "/proc/self/stat" : "/proc/self/task/" + tid + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t p = s.rfind(')');
    if (p == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    size_t at = p + 2;
    while (at < s.size()) {
        size_t e = s.find(' ', at);
        fields.push_back(s.substr(at, e - at));
        if (e == std::string::npos)
            break;
        at = e + 1;
    }
    // fields[0] is the state (field 3); utime and stime are fields 14 and 15.
    return fields.size() > 12 ? std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str())
                              : -1;
}

std::string FindThread(const std::string& name) {
    DIR* d = opendir("/proc/self/task");
    std::string found;
    while (dirent* e = d ? readdir(d) : nullptr) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string comm;
        std::getline(f, comm);
        if (comm == name)
            found = e->d_name;
    }
    if (d)
        closedir(d);
    return found;
}

std::string MakeMusicLikeFile(double seconds) {
    std::string dir = "/tmp/md-bench-" + std::to_string(getpid());
    std::string wav = dir + "/in.wav", mp3 = dir + "/music-44100-128k.mp3";
    const std::string len = std::to_string(seconds);
    std::string cmd = "mkdir -p " + dir + " && sox -n -r 44100 -c 2 -b 16 " + wav + " synth " +
                      len + " pinknoise synth " + len + " sine mix 220-1760 gain -9 2>/dev/null" +
                      " && lame --quiet -b 128 " + wav + " " + mp3;
    if (std::system(cmd.c_str()) == 0)
        return mp3;
    std::system(("rm -rf " + dir).c_str());
    return std::string();
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    SoundRig* rig = SoundRig::Get();
    if (!rig) {
        std::fprintf(stderr, "bench_playback: no private sound server\n");
        return 1;
    }
    std::string file = argc > 2 ? argv[2] : MakeMusicLikeFile(seconds + 5);
    if (file.empty()) {
        std::fprintf(stderr, "bench_playback: could not make the input file (sox, lame)\n");
        return 1;
    }
    const long hwmBefore = StatusKb("VmHWM:");

    // Delay from construction to the first sound at the sink.
    std::vector<double> delays;
    for (int run = 0; run < 5; ++run) {
        SoundRig::Recording rec(*rig, kSinkRate);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const size_t at = rec.Frames();
        {
            CMp3Player player(file.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            player.Stop();
        }
        auto heard = testsupport::Channel(rec.Stop(), 0);
        std::vector<double> after(heard.begin() + long(std::min(at, heard.size())), heard.end());
        long first = testsupport::FirstAbove(after, 200);
        if (first >= 0)
            delays.push_back(1000.0 * double(first) / kSinkRate);
    }
    std::sort(delays.begin(), delays.end());

    // CPU over `seconds` of steady playback.
    CMp3Player player(file.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string tid = FindThread("md-feeder");
    const long long f0 = CpuTicks(tid), p0 = CpuTicks("");
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const long long f1 = CpuTicks(tid), p1 = CpuTicks("");
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const int elapsed = player.m_pDecoder->m_nElapsed.load();
    player.Stop();
    const double tick = double(sysconf(_SC_CLK_TCK));

    std::printf("file                      %s\n", file.c_str());
    if (!delays.empty())
        std::printf("first sound at the sink    median %.1f ms (min %.1f, max %.1f) after "
                    "construction; the recorder lags the sink by about 20 ms\n",
                    delays[delays.size() / 2], delays.front(), delays.back());
    std::printf("feeder thread CPU          %.3f %% of one core over %.1f s (%s)\n",
                tid.empty() ? -1.0 : 100.0 * double(f1 - f0) / tick / wall, wall,
                tid.empty() ? "thread not found" : "md-feeder");
    std::printf("process CPU                %.3f %% of one core (feeder, libpulse thread, main)\n",
                100.0 * double(p1 - p0) / tick / wall);
    std::printf("elapsed seconds shown      %d after %.1f s of playing\n", elapsed, wall + 0.5);
    std::printf("peak resident memory       %.1f MB (%.1f MB before the first player)\n",
                double(StatusKb("VmHWM:")) / 1024, double(hwmBefore) / 1024);
    if (argc <= 2)
        std::system(("rm -rf /tmp/md-bench-" + std::to_string(getpid())).c_str());
    return 0;
}
