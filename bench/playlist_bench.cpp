// Adding MP3 files to the playlist rows model (each file opened, its tag and first frame
// header read) from a warm cache, the resident memory of a 100,000-row model, and writing the
// rows out as a list.
//   build/bench/bench_playlist
#include "playlist/Globals.h"
#include "playlist/PlayList.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 10000;

// A library of files shaped like real ones: a 4 KiB ID3v2 tag, MPEG-1 Layer III frames
// at 128 kbit/s and an ID3v1 tag, 4 MB long but sparse (only head and tail are written).
// The reader also reads a page in the middle of the audio for the bit rate there (and
// eleven more when it varies); that page is a hole (zeros, no frames).
class Library {
  public:
    Library() {
        char pattern[] = "/tmp/melodeck-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        m_root = pattern;
        std::string head = "ID3\x03";
        head += std::string(2, '\0');
        head += std::string("\x00\x00\x1F\x76", 4); // 4086 bytes of tag body
        head.resize(4096, '\0');
        head += "\xFF\xFB\x90\x64";
        head.resize(8192, '\x55');
        for (int i = 0; i < kFiles; ++i) {
            std::string dir = m_root + "/Artist " + std::to_string(i / 1000);
            std::string album = dir + "/Album " + std::to_string(i / 100);
            if (i % 1000 == 0)
                mkdir(dir.c_str(), 0755);
            if (i % 100 == 0)
                mkdir(album.c_str(), 0755);
            std::string path = album + "/" + std::to_string(i % 100) + " - Track title " +
                               std::to_string(i) + ".mp3";
            std::string tag = "TAG" + Pad("Title " + std::to_string(i), 30) +
                              Pad("Artist " + std::to_string(i / 1000), 30) + Pad("Album", 30) +
                              "2024" + Pad("", 30) + "\x0C";
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || pwrite(fd, head.data(), head.size(), 0) != ssize_t(head.size()) ||
                pwrite(fd, tag.data(), tag.size(), 4000000 - 128) != ssize_t(tag.size()))
                std::abort();
            close(fd);
            m_paths.push_back(path);
        }
    }
    ~Library() {
        std::string cmd = "rm -rf '" + m_root + "'";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", m_root.c_str());
    }
    const std::vector<std::string>& Paths() const { return m_paths; }

  private:
    static std::string Pad(std::string s, size_t n) {
        s.resize(n, '\0');
        return s;
    }
    std::string m_root;
    std::vector<std::string> m_paths;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

long ResidentKiB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_AddMp3Files(benchmark::State& state) {
    const auto& paths = TheLibrary().Paths();
    {
        CPlayList warm; // bring every file's head and tail into the page cache
        for (const auto& p : paths)
            warm.AddTrack(p);
        g_arrPlayList.clear();
    }
    for (auto _ : state) {
        CPlayList list;
        for (const auto& p : paths)
            list.AddTrack(p);
        benchmark::DoNotOptimize(list.GetTrackLength(kFiles - 1));
        state.PauseTiming();
        g_arrPlayList.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
    state.counters["files"] = double(paths.size());
}
BENCHMARK(BM_AddMp3Files)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Model100kRowsResident(benchmark::State& state) {
    const auto& paths = TheLibrary().Paths();
    for (auto _ : state) {
        long before = ResidentKiB();
        CPlayList list;
        for (int r = 0; r < 10; ++r)
            for (const auto& p : paths)
                list.AddTrack(p);
        long after = ResidentKiB();
        state.counters["rows"] = double(list.GetCount());
        state.counters["model_MiB"] = double(after - before) / 1024.0;
        state.counters["process_MiB"] = double(after) / 1024.0;
        state.PauseTiming();
        g_arrPlayList.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Model100kRowsResident)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list's text as a save writes it (the session is saved this way a second after each
// change), for the 10,000 rows with their titles and lengths read.
void BM_FormatM3U(benchmark::State& state) {
    const auto& paths = TheLibrary().Paths();
    CPlayList list;
    for (const auto& p : paths)
        list.AddTrack(p);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.FormatM3U({}));
    state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
    g_arrPlayList.clear();
}
BENCHMARK(BM_FormatM3U)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
