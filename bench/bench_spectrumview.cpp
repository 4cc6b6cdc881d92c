// Cost of one spectrum view tick: draw the 32 bars into the pixel buffer, copy it to the
// window, feed the next band values and let bars and peaks sink; with and without the
// paint that shows the result.
#include "engine/Mp3Decoder.h"
#include "spectrum/SpectrumView.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QApplication& App() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

void Run(benchmark::State& state, bool paint) {
    App();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    CWnd top;
    top.CreateEx(0, nullptr, "bench", WS_POPUP, CRect(0, 0, w, h), nullptr, 0);
    top.ShowWindow(SW_SHOW);
    CSpectrumView view;
    view.Create(nullptr, "Play View", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), &top, 0);
    auto dec = std::make_unique<CMp3Decoder>();
    view.SetDecoder(dec.get());
    int t = 0;
    for (auto _ : state) {
        // Bands that change every few ticks, as the feeder's 15 updates a second do.
        if (t % 4 == 0)
            for (int i = 0; i < 32; ++i)
                dec->m_nBands[i].store((i * 7 + t) % 90, std::memory_order_relaxed);
        ++t;
        view.SendMessage(WM_TIMER, CSpectrumView::kTimerId, 0);
        if (paint)
            PumpWaitingMessages();
    }
    view.SetDecoder(nullptr);
}

void BM_SpectrumTick(benchmark::State& state) {
    Run(state, false);
}
void BM_SpectrumTickAndPaint(benchmark::State& state) {
    Run(state, true);
}

} // namespace

BENCHMARK(BM_SpectrumTick)->Args({352, 92})->Args({350, 83})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpectrumTickAndPaint)->Args({352, 92})->Unit(benchmark::kMicrosecond);
