// Test support: measurements on 16-bit PCM (interleaved stereo unless said otherwise).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// One channel (0 left, 1 right) of interleaved stereo, as doubles.
std::vector<double> Channel(const std::vector<int16_t>& stereo, int channel);

double Rms(const std::vector<double>& x, size_t from = 0, size_t count = SIZE_MAX);

// Frequency in Hz of the strongest sine in x (a windowed DFT peak refined by parabolic
// interpolation); x sampled at `rate`.
double DominantFrequency(const std::vector<double>& x, int rate);

// Offset of `needle` inside `hay` with the highest normalised cross-correlation, searched
// over [0, maxOffset]; *corr receives that correlation (1 = identical shape).
long BestOffset(const std::vector<double>& hay, const std::vector<double>& needle, long maxOffset,
                double* corr = nullptr);

// Index of the first sample whose magnitude exceeds `threshold`, or -1.
long FirstAbove(const std::vector<double>& x, double threshold);
// Index of the last sample whose magnitude exceeds `threshold`, or -1.
long LastAbove(const std::vector<double>& x, double threshold);
// Largest magnitude in x.
double Peak(const std::vector<double>& x);

// Where ref[at, at + len) lies in `heard`, searched within `radius` of `guess`; -1 when it
// cannot be looked for there. *corr receives the correlation found.
long Locate(const std::vector<double>& heard, const std::vector<double>& ref, long at, long len,
            long guess, long radius, double* corr);

// A join in a recording of one continuous tone `ref` (both at `rate`), at ref's sample `cut`:
// 20 ms of the tone just before it and just after it are located in `heard` within 50
// samples (under half a period of the tones measured) of where `shift` (heard - ref) puts
// them. `gap` is how far the tone after the join lies from where the tone before it puts it
// (0: the phase goes on), and `quietest` the lowest RMS of 5 ms (stepped by 2.5 ms) within a
// fifth of a second of the join. `found` is false when the tone could not be looked for.
struct Join {
    bool found = false;
    long gap = 0;
    double corrBefore = 0, corrAfter = 0;
    double quietest = 0;
};
Join MeasureJoin(const std::vector<double>& heard, const std::vector<double>& ref, long cut,
                 long shift, int rate);

// Linear resampling of x from rate `from` to rate `to` (enough for comparing tones and
// aligning recordings made at the sink's rate).
std::vector<double> Resample(const std::vector<double>& x, int from, int to);

} // namespace testsupport
