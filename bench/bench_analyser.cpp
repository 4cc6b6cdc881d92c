// Cost of analysing one played block: Process of 128 samples plus GetBands(0, 42), as the
// feeder thread does about fifteen times a second.
#include "spectrum/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>

static void BM_ProcessAndGetBands(benchmark::State& state) {
    CSpectrumAnalyzer analyzer;
    analyzer.Configure(1, 10.0, 1, 1.2);
    double block[128];
    for (int j = 0; j < 128; ++j)
        block[j] = 12000.0 * std::sin(0.3 * j) + 3000.0 * std::sin(1.7 * j);
    std::atomic<int32_t> bands[64];
    for (auto _ : state) {
        analyzer.Process(block);
        analyzer.GetBands(0, 42, bands);
        benchmark::DoNotOptimize(bands[9].load(std::memory_order_relaxed));
    }
}
BENCHMARK(BM_ProcessAndGetBands);
