#include "Pcm.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace testsupport {

std::vector<double> Channel(const std::vector<int16_t>& stereo, int channel) {
    std::vector<double> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = stereo[2 * i + channel];
    return out;
}

double Rms(const std::vector<double>& x, size_t from, size_t count) {
    if (from >= x.size())
        return 0;
    size_t end = count == SIZE_MAX ? x.size() : std::min(x.size(), from + count);
    double s = 0;
    for (size_t i = from; i < end; ++i)
        s += x[i] * x[i];
    return end > from ? std::sqrt(s / double(end - from)) : 0;
}

double DominantFrequency(const std::vector<double>& x, int rate) {
    // Goertzel-style scan is too slow for long inputs: take up to 16384 samples from the
    // middle and do a plain DFT magnitude over a coarse grid, then refine.
    size_t n = std::min<size_t>(x.size(), 16384);
    if (n < 64)
        return 0;
    size_t start = (x.size() - n) / 2;
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = x[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    auto mag = [&](double f) {
        std::complex<double> acc = 0, step = std::polar(1.0, -2 * M_PI * f / rate), ph = 1;
        for (size_t i = 0; i < n; ++i) {
            acc += w[i] * ph;
            ph *= step;
            if ((i & 1023) == 1023)
                ph /= std::abs(ph);
        }
        return std::abs(acc);
    };
    double best = 0, bestF = 0;
    double df = double(rate) / double(n);
    for (double f = 20; f < rate / 2.0; f += df) {
        double m = mag(f);
        if (m > best) {
            best = m;
            bestF = f;
        }
    }
    double a = mag(bestF - df), b = best, c = mag(bestF + df);
    double denom = a - 2 * b + c;
    double p = denom != 0 ? 0.5 * (a - c) / denom : 0;
    return bestF + p * df;
}

long BestOffset(const std::vector<double>& hay, const std::vector<double>& needle,
                long maxOffset, double* corr) {
    long best = -1;
    double bestC = -2;
    double nn = 0;
    for (double v : needle)
        nn += v * v;
    for (long off = 0; off <= maxOffset; ++off) {
        if (size_t(off) + needle.size() > hay.size())
            break;
        double dot = 0, hh = 0;
        for (size_t i = 0; i < needle.size(); ++i) {
            dot += hay[off + i] * needle[i];
            hh += hay[off + i] * hay[off + i];
        }
        double c = (hh > 0 && nn > 0) ? dot / std::sqrt(hh * nn) : 0;
        if (c > bestC) {
            bestC = c;
            best = off;
        }
    }
    if (corr)
        *corr = bestC;
    return best;
}

long FirstAbove(const std::vector<double>& x, double threshold) {
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            return long(i);
    return -1;
}

std::vector<double> Resample(const std::vector<double>& x, int from, int to) {
    if (x.empty() || from == to)
        return x;
    size_t n = size_t(double(x.size()) * to / from);
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        double pos = double(i) * from / to;
        size_t k = size_t(pos);
        double t = pos - double(k);
        double a = x[std::min(k, x.size() - 1)], b = x[std::min(k + 1, x.size() - 1)];
        out[i] = a + (b - a) * t;
    }
    return out;
}

} // namespace testsupport
