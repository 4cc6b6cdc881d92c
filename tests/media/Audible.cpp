/*
 * Measures the RMS of consecutive 10 ms blocks and reduces those above a share of the loudest to a
 * span, a mean level and a duration; an empty or silent recording keeps the defaults. Slice cuts
 * out a sample range.
 */
#include "Audible.h"

#include "Pcm.h"

#include <algorithm>

namespace mediatest {

Audible FindAudible(const std::vector<double>& x, double fraction) {
    const size_t block = kRate / 100;
    std::vector<double> rms;
    for (size_t i = 0; i + block <= x.size(); i += block)
        rms.push_back(testsupport::Rms(x, i, block));
    Audible a;
    double peak = rms.empty() ? 0 : *std::max_element(rms.begin(), rms.end());
    if (peak <= 0)
        return a;
    int n = 0;
    for (size_t b = 0; b < rms.size(); ++b) {
        if (rms[b] <= peak * fraction)
            continue;
        if (a.first < 0)
            a.first = long(b * block);
        a.last = long((b + 1) * block);
        a.level += rms[b];
        ++n;
    }
    // With a fraction below 1 the loudest block passes, so n is at least 1.
    a.level /= n;
    a.loud = double(n * block) / kRate;
    return a;
}

std::vector<double> Slice(const std::vector<double>& x, long from, long to) {
    from = std::clamp(from, 0L, long(x.size()));
    // Clamped after from, so a reversed range gives an empty slice.
    to = std::clamp(to, from, long(x.size()));
    return std::vector<double>(x.begin() + from, x.begin() + to);
}

} // namespace mediatest
