// CPU use of a visible spectrum view: shows it in a window on the desktop (run it under
// Xvfb), lets a feeder thread write new band values 15 times a second as the decoder's
// does, runs the event loop for the given seconds and prints the process's CPU time as a
// percentage of one core. "idle" instead runs without a decoder, with the bars at rest.
#include "engine/Mp3Decoder.h"
#include "spectrum/SpectrumView.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <thread>

static double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

int main(int argc, char** argv) {
    const bool idle = argc > 1 && std::strcmp(argv[1], "idle") == 0;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    SetQtStartOptions(); // as the program does
    QApplication app(argc, argv);
    CWnd top;
    top.CreateEx(0, nullptr, "spectrum", WS_POPUP, CRect(100, 100, 462, 286), nullptr, 0);
    top.ShowWindow(SW_SHOW);
    CSpectrumView view;
    view.Create(nullptr, "Play View", WS_CHILD | WS_VISIBLE, CRect(5, 25, 355, 108), &top, 0);
    auto dec = std::make_unique<CMp3Decoder>();
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        for (int t = 0; !stop.load(); ++t) {
            for (int i = 0; i < 32; ++i)
                dec->m_nBands[i].store(static_cast<int>(45 + 40 * std::sin(0.4 * t + 0.3 * i)),
                                       std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 / 15));
        }
    });
    if (!idle)
        view.SetDecoder(dec.get());

    // Settle first (in the event loop, which waits for events: processEvents with a time
    // limit would spin), then measure.
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    bool animating = false;
    QTimer::singleShot(seconds * 1000, &app, [&] {
        animating = view.IsAnimating(); // before quitting closes the window
        app.quit();
    });
    app.exec();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = CpuSeconds() - cpu0;
    stop = true;
    feeder.join();
    view.SetDecoder(nullptr);
    std::printf("%s: %.2f s CPU in %.2f s = %.2f%% of one core (timer running: %d)\n",
                idle ? "idle" : "animating", cpu, wall, 100.0 * cpu / wall, animating ? 1 : 0);
    return 0;
}
