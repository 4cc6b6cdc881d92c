// The playlist window's list box on the offscreen platform:
// - adding a folder of 2,000 tagged MP3 files (Add Folder once the folder is picked: every
//   file opened, its ID3v1 tag and first frame header read, the rows shown as they come)
//   until the list box has painted the result, from a warm cache;
// - for comparison, the same folder scanned by the rows model alone (no window);
// - one full repaint of a 100,000-row list scrolled to its middle.
//   build/bench/bench_playlistwindow
#include "platform/ui/Wnd.h"
#include "playlist/Globals.h"
#include "playlist/PlayListDlg.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 2000;
constexpr int kRows = 100000;

std::string Pad(std::string s, size_t n) {
    s.resize(n, '\0');
    return s;
}

// A folder of files shaped like real ones: MPEG-1 Layer III frames at 128 kbit/s and an
// ID3v1 tag, 4 MB long but sparse (only head and tail are written; the page read in the
// middle for the bit rate is a hole).
class Folder {
  public:
    Folder() {
        char pattern[] = "/tmp/melodeck-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        m_root = pattern;
        std::string head = "\xFF\xFB\x90\x64";
        head.resize(4096, '\x55');
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = m_root + "/" + std::to_string(1000 + i) + " Track.mp3";
            const std::string tag = "TAG" + Pad("Title " + std::to_string(i), 30) +
                                    Pad("Artist " + std::to_string(i / 100), 30) +
                                    Pad("Album", 30) + "2024" + Pad("", 30) + "\x0C";
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || pwrite(fd, head.data(), head.size(), 0) != ssize_t(head.size()) ||
                pwrite(fd, tag.data(), tag.size(), 4000000 - 128) != ssize_t(tag.size()))
                std::abort();
            close(fd);
        }
    }
    ~Folder() {
        std::string cmd = "rm -rf '" + m_root + "'";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", m_root.c_str());
    }
    const std::string& Path() const { return m_root; }

  private:
    std::string m_root;
};

const Folder& TheFolder() {
    static Folder folder;
    return folder;
}

// The playlist window as the program makes it, below a main window.
struct Window {
    Window() {
        main.Create(nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 362, 186), nullptr, 0);
        dlg.Create(&main);
        PumpWaitingMessages();
    }
    CPlayListBox& Box() { return dlg.GetListBox(); }
    CWnd main;
    int shown = 1;
    CPlayListDlg dlg{&shown};
};

void BM_AddFolder2000Files(benchmark::State& state) {
    const Folder& folder = TheFolder();
    Window w;
    w.Box().AddFolder(folder.Path()); // warm the cache
    for (auto _ : state) {
        state.PauseTiming();
        w.Box().SendMessage(WM_COMMAND, 32779, 0); // delete all
        PumpWaitingMessages();
        state.ResumeTiming();
        w.Box().AddFolder(folder.Path());
        w.Box().UpdateWindow(); // painted
        benchmark::DoNotOptimize(w.Box().GetTrackTitle(kFiles - 1));
    }
    if (w.Box().GetCount() != kFiles)
        state.SkipWithError("not every file was added");
    state.counters["files"] = double(w.Box().GetCount());
}
BENCHMARK(BM_AddFolder2000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelScan2000Files(benchmark::State& state) {
    const Folder& folder = TheFolder();
    {
        CPlayList warm;
        warm.ScanFolder(folder.Path());
        g_arrPlayList.clear();
    }
    for (auto _ : state) {
        CPlayList list;
        list.ScanFolder(folder.Path());
        state.PauseTiming();
        g_arrPlayList.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ModelScan2000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Repaint100kRowsAtTheMiddle(benchmark::State& state) {
    Window w;
    CPlayList& rows = w.Box().Model();
    for (int i = 0; i < kRows; ++i)
        rows.AddItem(
            TrackItem{"/music/Artist " + std::to_string(i / 100) + "/" + std::to_string(i) + ".mp3",
                      "Artist " + std::to_string(i / 100) + " - Title " + std::to_string(i),
                      std::to_string(i % 10) + ":" + std::to_string(10 + i % 50)});
    w.Box().SetTopIndex(kRows / 2);
    w.Box().SetCurrentTrack(kRows / 2 + 3);
    rows.SetSel(kRows / 2 + 5, true);
    PumpWaitingMessages();
    for (auto _ : state) {
        w.Box().Invalidate();
        w.Box().UpdateWindow();
    }
    state.counters["rows"] = double(w.Box().GetCount());
    state.counters["top"] = double(w.Box().GetTopIndex());
}
BENCHMARK(BM_Repaint100kRowsAtTheMiddle)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_arrPlayList.clear();
    return 0;
}
