// The silence heard between tracks played in a row, from a recording of the sound sink (raw
// s16le, two channels). Every track is a tone that is loud from its first sample to its last,
// so a quiet stretch near a track's expected end is the join's silence.
//
//   trackgap_measure ends FILE.raw RATE
//       the quiet ms at the start and at the end of one rendered track
//   trackgap_measure joins FILE.raw RATE SECONDS...
//       per join between the tracks (SECONDS: each track's length), the quiet ms heard, or
//       where there are none, minus the ms in which both tracks were heard at once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kLoud = 300;        // of 32767: the tones are far above, the sink's silence is 0
constexpr double kMinRunMs = 2;   // quieter stretches are a waveform's own zero crossings
constexpr double kSearchMs = 400; // how far from a track's expected end its join may lie

std::vector<int> LeftChannel(const char* path) {
    std::vector<int> left;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return left;
    int16_t frame[2];
    while (std::fread(frame, sizeof frame, 1, f) == 1)
        left.push_back(std::abs(int(frame[0])) > std::abs(int(frame[1])) ? std::abs(int(frame[0]))
                                                                         : std::abs(int(frame[1])));
    std::fclose(f);
    return left;
}

// The first quiet run of at least `minRun` samples starting at or after `from`: {start, end}.
std::pair<long, long> QuietRun(const std::vector<int>& x, long from, long minRun) {
    const long n = long(x.size());
    for (long i = std::max(from, 0L); i < n; ++i) {
        if (x[size_t(i)] >= kLoud)
            continue;
        long j = i;
        while (j < n && x[size_t(j)] < kLoud)
            ++j;
        if (j - i >= minRun || j == n)
            return {i, j};
        i = j;
    }
    return {n, n};
}

int Peak(const std::vector<int>& x, long from, long to) {
    int peak = 0;
    for (long i = std::max(from, 0L); i < std::min(to, long(x.size())); ++i)
        peak = std::max(peak, x[size_t(i)]);
    return peak;
}

// Two tracks heard at once near `at`: their sum rises above either alone. The span in samples
// from the first to the last sample louder than both tracks' own peaks (0: none).
long Overlap(const std::vector<int>& x, long at, long span) {
    const int alone =
        std::max(Peak(x, at - 3 * span, at - 2 * span), Peak(x, at + 2 * span, at + 3 * span));
    long first = -1, last = -1;
    for (long i = std::max(at - span, 0L); i < std::min(at + span, long(x.size())); ++i)
        if (x[size_t(i)] > alone * 11 / 10) {
            if (first < 0)
                first = i;
            last = i;
        }
    return first < 0 ? 0 : last - first;
}

long FirstLoud(const std::vector<int>& x, long from) {
    for (long i = std::max(from, 0L); i < long(x.size()); ++i)
        if (x[size_t(i)] >= kLoud)
            return i;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: trackgap_measure ends|joins FILE.raw RATE [SECONDS...]\n");
        return 2;
    }
    const std::vector<int> x = LeftChannel(argv[2]);
    const double rate = std::atof(argv[3]);
    const double ms = rate / 1000.0;
    const long first = FirstLoud(x, 0);
    if (first < 0) {
        std::fprintf(stderr, "nothing heard in %s\n", argv[2]);
        return 1;
    }
    if (std::strcmp(argv[1], "ends") == 0) {
        long last = long(x.size()) - 1;
        while (last > first && x[size_t(last)] < kLoud)
            --last;
        std::printf("%.1f %.1f\n", double(first) / ms, double(long(x.size()) - 1 - last) / ms);
        return 0;
    }
    // joins: walk from track to track.
    const long minRun = long(kMinRunMs * ms), search = long(kSearchMs * ms);
    long at = first;
    for (int k = 4; k + 1 < argc; ++k) {
        const long end = at + long(std::atof(argv[k]) * rate);
        const auto run = QuietRun(x, end - search, minRun);
        if (run.first >= long(x.size())) {
            std::printf("-\n"); // the recording ended first
            at = end;
            continue;
        }
        if (run.first < end + search) {
            std::printf("%.1f\n", double(run.second - run.first) / ms);
            at = run.second;
        } else {
            // No quiet stretch: a join without a gap, or the two heard at once for a while.
            const long overlap = Overlap(x, end, search / 2);
            if (overlap > 0)
                std::printf("-%.1f\n", double(overlap) / ms);
            else
                std::printf("0.0\n");
            at = end;
        }
    }
    return 0;
}
