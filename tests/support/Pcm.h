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

// Linear resampling of x from rate `from` to rate `to` (enough for comparing tones and
// aligning recordings made at the sink's rate).
std::vector<double> Resample(const std::vector<double>& x, int from, int to);

} // namespace testsupport
