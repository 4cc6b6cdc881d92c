// Times the background frame-index cache on files given on the command line: from Request to
// the finished index (headers only), and a seek through it. Then measures how far a seek
// without the index (constant bit rate arithmetic, the Xing table, or the mean bit rate)
// lands from the asked sample, by finding its PCM in the PCM after the exact seek.
#include "engine/FrameIndexCache.h"
#include "engine/Mp3Decoder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::vector<int16_t> Read(CMp3Decoder& d, size_t samples) {
    std::vector<int16_t> pcm(samples * 2);
    auto* bytes = reinterpret_cast<char*>(pcm.data());
    for (unsigned got = 0; got < pcm.size() * 2;)
        got += d.FillBuffer(bytes + got, unsigned(pcm.size() * 2) - got);
    return pcm;
}

// Output samples by which the estimated seek landed after (+) or before (-) the asked one:
// the shift, a whole number of frames, that best lines up its PCM with the exact seek's,
// searched over +-`frames`.
long LandingError(const char* path, uint64_t sample, const CFrameIndex& index, long spf,
                  long frames) {
    const long range = spf * frames;
    auto exact = std::make_unique<CMp3Decoder>(), estimate = std::make_unique<CMp3Decoder>();
    exact->Open(path);
    estimate->Open(path);
    exact->Seek(sample - uint64_t(range), &index);
    estimate->Seek(sample, nullptr);
    const size_t n = 2048;
    const std::vector<int16_t> a = Read(*exact, size_t(2 * range) + n), b = Read(*estimate, n);
    long best = 0;
    double bestErr = -1;
    for (long shift = -range; shift <= range; shift += spf) {
        double err = 0;
        for (size_t i = 0; i < 2 * n; ++i)
            err += std::abs(int(a[size_t(2 * (range + shift)) + i]) - int(b[i]));
        if (bestErr < 0 || err < bestErr) {
            bestErr = err;
            best = shift;
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_frame_index FILE...\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    for (int i = 1; i < argc; ++i) {
        CFrameIndexCache cache;
        const auto t0 = Clock::now();
        cache.Request(argv[i]);
        const auto index = cache.Wait(argv[i]);
        const double built = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!index) {
            std::printf("%s: no index\n", argv[i]);
            continue;
        }
        auto decoder = std::make_unique<CMp3Decoder>();
        decoder->Open(argv[i]);
        const mpeg::FrameHeader& h = decoder->FirstHeader();
        const long spf = mpeg::SamplesPerFrame(h.version, h.layer);
        const uint64_t samples = uint64_t(index->Frames()) * uint64_t(spf);
        const auto t1 = Clock::now();
        decoder->Seek(samples / 2, index.get());
        const double seek = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
        std::printf("%s: %zu frames indexed in %.1f ms; a seek through it %.2f ms\n", argv[i],
                    index->Frames(), built, seek);
        std::printf("  without the index, landed (samples):");
        for (double at : {0.22, 0.5, 0.82})
            std::printf(" %+ld",
                        LandingError(argv[i], uint64_t(double(samples) * at), *index, spf, 20));
        std::printf("\n");
    }
    return 0;
}
