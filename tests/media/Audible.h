// Where the sound is in a recording of the rig's sink, in 10 ms blocks.
#pragma once

#include <vector>

namespace mediatest {

constexpr int kRate = 48000; // the rig's sink rate

struct Audible {
    long first = -1, last = -1; // sample range of the blocks above the threshold
    double level = 0;           // mean RMS of those blocks
    double loud = 0;            // seconds of those blocks (gaps not counted)
    double Seconds() const { return first < 0 ? 0.0 : double(last - first) / kRate; }
};

// Blocks whose RMS exceeds `fraction` of the loudest block's.
Audible FindAudible(const std::vector<double>& x, double fraction = 0.1);

// The part of x from `from` to `to` samples (clamped).
std::vector<double> Slice(const std::vector<double>& x, long from, long to);

} // namespace mediatest
