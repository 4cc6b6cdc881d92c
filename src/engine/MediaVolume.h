// The one volume scale of the engines (0..65535, a linear factor of full level, as the MP3
// output takes it) in the media framework's unit: hundredths of a decibel, -10000..0, 20 log10
// of the factor, so both engines sound equally loud at one slider position.
#pragma once

#include <algorithm>
#include <cmath>

inline long MediaVolumeOfLevel(int level) {
    constexpr int kLevelMax = 65535;
    if (level <= 0)
        return -10000;
    if (level >= kLevelMax)
        return 0;
    const double hundredths = 2000.0 * std::log10(double(level) / kLevelMax);
    return std::max(-10000L, std::lround(hundredths));
}
