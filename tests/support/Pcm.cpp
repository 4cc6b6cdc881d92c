/*
 * Measures decoded or recorded sound so that tests can compare it with a reference. MeasureJoin
 * leans on the rest: it has Locate find the tone on both sides of a cut, Locate hands a slice of
 * each signal to BestOffset for correlation, and Rms then looks for a dip. DominantFrequency works
 * apart from these, on its own FFT. Nothing is kept between calls, and levels stay in 16-bit
 * sample units, unscaled.
 */
#include "Pcm.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace testsupport {

std::vector<double> Channel(const std::vector<int16_t>& stereo, int channel) {
    // An odd trailing sample is dropped: five values make two frames, and index 3 is the highest
    // read.
    std::vector<double> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = stereo[2 * i + channel];
    return out;
}

double Rms(const std::vector<double>& x, size_t from, size_t count) {
    if (from >= x.size())
        return 0;
    // SIZE_MAX is tested apart because from + count would wrap round and give an end before the
    // start.
    size_t end = count == SIZE_MAX ? x.size() : std::min(x.size(), from + count);
    double s = 0;
    for (size_t i = from; i < end; ++i)
        s += x[i] * x[i];
    return end > from ? std::sqrt(s / double(end - from)) : 0;
}

namespace {
// In-place radix-2 complex FFT; a.size() must be a power of two.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Bit-reversal reordering: j counts like i but carries from the top bit down, so for n = 8, i
    // = 1, 2, 3 gives j = 4, 2, 6. Swapping when i < j moves each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}
} // namespace

double DominantFrequency(const std::vector<double>& x, int rate) {
    // Up to 16384 samples from the middle, Hann-windowed, zero-padded to 65536 points; the
    // peak bin is refined by parabolic interpolation of the magnitudes.
    size_t n = std::min<size_t>(x.size(), 16384);
    if (n < 64)
        return 0;
    size_t start = (x.size() - n) / 2;
    const size_t size = 65536;
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < n; ++i)
        a[i] = x[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    Fft(a);
    // At 44100 Hz a bin is 0.673 Hz wide, so the search starts at bin 29, past DC. Starting at 1
    // or higher also keeps best - 1 in range below.
    const double df = double(rate) / double(size);
    size_t lo = std::max<size_t>(1, size_t(20 / df)), best = lo;
    for (size_t k = lo; k < size / 2; ++k)
        if (std::abs(a[k]) > std::abs(a[best]))
            best = k;
    double m0 = std::abs(a[best - 1]), m1 = std::abs(a[best]), m2 = std::abs(a[best + 1]);
    double denom = m0 - 2 * m1 + m2;
    // Vertex of the parabola, in bins from the peak: magnitudes 8, 10, 9 give 0.5 * -1 / -3 =
    // 0.17. Three equal values give no shift, so silence yields the lowest searched bin, not 0.
    double p = denom != 0 ? 0.5 * (m0 - m2) / denom : 0;
    return (double(best) + p) * df;
}

long BestOffset(const std::vector<double>& hay, const std::vector<double>& needle, long maxOffset,
                double* corr) {
    long best = -1;
    // Below any real correlation, so the first offset that fits is taken; later ties do not
    // replace it. If none fits, the result is -1 and *corr is -2.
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
        // Dividing by both energies removes loudness: needle {1, 2} against {10, 20} gives 50 /
        // sqrt(500 * 5) = 1. Silence on either side counts as 0.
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

long LastAbove(const std::vector<double>& x, double threshold) {
    // The index is signed so that it can pass below zero; an empty x starts at -1 and skips the
    // loop.
    for (long i = long(x.size()) - 1; i >= 0; --i)
        if (std::fabs(x[size_t(i)]) > threshold)
            return i;
    return -1;
}

double Peak(const std::vector<double>& x) {
    double p = 0;
    for (double v : x)
        p = std::max(p, std::fabs(v));
    return p;
}

long Locate(const std::vector<double>& heard, const std::vector<double>& ref, long at, long len,
            long guess, long radius, double* corr) {
    // Clamping shortens the search on the left alone: guess 30 with radius 50 searches positions 0
    // to 80. An early return below leaves *corr untouched.
    const long from = std::max<long>(0, guess - radius);
    if (from >= long(heard.size()) || at < 0 || len <= 0 || at + len > long(ref.size()))
        return -1;
    std::vector<double> needle(ref.begin() + at, ref.begin() + at + len);
    std::vector<double> hay(heard.begin() + from, heard.end());
    const long off = BestOffset(hay, needle, guess - from + radius, corr);
    return off < 0 ? -1 : from + off;
}

Join MeasureJoin(const std::vector<double>& heard, const std::vector<double>& ref, long cut,
                 long shift, int rate) {
    Join j;
    // At 44100 Hz: 882, 220 and 220 samples. The margin keeps samples right at the cut out of both
    // needles.
    const long len = rate / 50, margin = rate / 200, win = rate / 200;
    const long before = cut - margin - len, after = cut + margin;
    const long ob = Locate(heard, ref, before, len, before + shift, 50, &j.corrBefore);
    const long oa = Locate(heard, ref, after, len, after + shift, 50, &j.corrAfter);
    const long at = ob - before + cut; // the join in the recording
    if (ob < 0 || oa < 0 || at - rate / 5 < 0 || at + rate / 5 + win > long(heard.size()))
        return j;
    j.found = true;
    // Difference of the two displacements: if the tone before lies 100 samples late and the tone
    // after 130, the gap is 30 extra samples. A negative gap means samples are missing.
    j.gap = (oa - after) - (ob - before);
    j.quietest = Rms(heard, size_t(at - rate / 5), size_t(win));
    for (long k = at - rate / 5; k < at + rate / 5; k += win / 2)
        j.quietest = std::min(j.quietest, Rms(heard, size_t(k), size_t(win)));
    return j;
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
        // Both indices are clamped, so positions past the last sample repeat it: doubling the rate
        // of two samples reads positions 0, 0.5, 1 and 1.5, the last giving x[1].
        double a = x[std::min(k, x.size() - 1)], b = x[std::min(k + 1, x.size() - 1)];
        out[i] = a + (b - a) * t;
    }
    return out;
}

} // namespace testsupport
