/*
 * Turns 128-sample blocks into smoothed logarithmic bin values and reads them out as integer
 * bands. The constructor builds the window, twiddle and bit-reversal tables and sets usable
 * defaults. Process fills m_pWork, Transform turns that into m_pRe and m_pIm, and the resulting
 * powers are blended into m_pOutput, which lasts from block to block. GetBands reads m_pOutput
 * through the index table that Configure fills.
 */
#include "spectrum/SpectrumAnalyzer.h"

#include <cmath>

namespace {
constexpr int kN = CSpectrumAnalyzer::kBlock;
// Must satisfy 2^kLog2N = kN, as it is the width of the bit reversal.
constexpr int kLog2N = 7;
const double kPi = 3.14159265358979323846;
// log10 of the power offset; silence lands just above 0.
constexpr double kPowerOffset = 28145.8;
constexpr double kLogOffset = 4.4494132;
} // namespace

CSpectrumAnalyzer::CSpectrumAnalyzer()
    : m_pCos(new double[kN / 2]), m_pSin(new double[kN / 2]), m_pBitRev(new int[kN]),
      m_pWindow(new double[kN]), m_pOutput(new double[kN]), m_pWork(new double[kN]),
      m_pRe(new double[kN]), m_pIm(new double[kN]) {
    for (int k = 0; k < kN / 2; ++k) {
        m_pCos[k] = std::cos(2.0 * kPi * k / kN);
        m_pSin[k] = -std::sin(2.0 * kPi * k / kN);
    }
    for (int i = 0; i < kN; ++i) {
        int r = 0;
        // Mirrors the 7 bits of i: 1 becomes 64 and 3 becomes 96.
        for (int b = 0; b < kLog2N; ++b)
            r |= ((i >> b) & 1) << (kLog2N - 1 - b);
        m_pBitRev[i] = r;
    }
    // Symmetric Hann window: both ends are zero.
    for (int j = 0; j < kN; ++j)
        m_pWindow[j] = 0.5 - 0.5 * std::cos(2.0 * kPi * j / (kN - 1));
    for (int i = 0; i < kN; ++i)
        m_pWork[i] = m_pRe[i] = m_pIm[i] = 0.0;
    ClearOutput();
    m_nPrevCount = 0;
    Configure(1, 10.0, 1, 1.0);
    m_dFloor = 0.0;
}

CSpectrumAnalyzer::~CSpectrumAnalyzer() = default;

void CSpectrumAnalyzer::Configure(int count, double scale, int floorSelector, double spacing) {
    // Selector 50 gives a floor of 5.0, and the scale below then grows by 10 / (10 - 5) = 2. The
    // upper bound of 99 keeps that divisor above zero.
    m_dFloor = (floorSelector >= 10 && floorSelector <= 99) ? floorSelector * 0.1 : 0.0;
    m_nCount = count > 0 ? count : 1;
    if (count != m_nPrevCount)
        ClearOutput();
    m_nPrevCount = m_nCount;
    m_dScale = scale * 10.0 / (10.0 - m_dFloor);
    for (int i = 0; i < kBands; ++i) {
        // The product is rounded to a double before truncation (1.2 * 5 gives bin 6).
        const double bin = std::trunc(i * spacing);
        m_nBandIndex[i] = (bin >= 0.0 && bin < kN / 2) ? 2 * int(bin) : -1;
    }
}

void CSpectrumAnalyzer::ClearOutput() {
    for (int i = 0; i < kN; ++i)
        m_pOutput[i] = 0.0;
}

// Iterative radix-2 complex FFT of the real block (imaginary parts zero).
void CSpectrumAnalyzer::Transform() {
    for (int i = 0; i < kN; ++i) {
        // Storing in bit-reversed order lets the passes below work in place and leave the bins in
        // natural order.
        m_pRe[m_pBitRev[i]] = m_pWork[i];
        m_pIm[i] = 0.0;
    }
    for (int len = 2; len <= kN; len <<= 1) {
        const int half = len >> 1;
        // Pass len = 8 has step 16, so j = 0..3 picks table entries 0, 16, 32 and 48.
        const int step = kN / len;
        for (int start = 0; start < kN; start += len) {
            for (int j = 0; j < half; ++j) {
                const double wr = m_pCos[j * step];
                const double wi = m_pSin[j * step];
                const int a = start + j;
                const int b = a + half;
                const double tr = m_pRe[b] * wr - m_pIm[b] * wi;
                const double ti = m_pRe[b] * wi + m_pIm[b] * wr;
                // Entry b is written first because it needs the old value of entry a.
                m_pRe[b] = m_pRe[a] - tr;
                m_pIm[b] = m_pIm[a] - ti;
                m_pRe[a] += tr;
                m_pIm[a] += ti;
            }
        }
    }
}

void CSpectrumAnalyzer::Process(const double* samples) {
    double evenSum = 0.0;
    for (int j = 0; j < kN; ++j) {
        m_pWork[j] = m_pWindow[j] * samples[j];
        if ((j & 1) == 0)
            evenSum += m_pWork[j];
    }
    Transform();
    // A count of 4 keeps 0.75 of the old value and adds 0.25 of the new; a count of 1 keeps
    // nothing.
    const double keep = 1.0 - 1.0 / m_nCount;
    const double gain = 1.0 / m_nCount;
    for (int k = 0; k < kN / 2; ++k) {
        // Bin 0's power is ((X[0] + X[64]) / 2)^2, the square of the even samples' sum.
        const double power = k == 0 ? evenSum * evenSum : m_pRe[k] * m_pRe[k] + m_pIm[k] * m_pIm[k];
        const double v = std::log10(power + kPowerOffset) - kLogOffset - m_dFloor;
        double& o = m_pOutput[2 * k];
        // A value below the floor adds nothing, so the bin fades towards zero and never goes
        // negative.
        o = v >= 0.0 ? keep * o + v * gain : keep * o;
    }
}

// The band is not range-checked here; both GetBands overloads clamp it first.
int CSpectrumAnalyzer::BandValue(int band) const {
    const int index = m_nBandIndex[band];
    return index < 0 ? 0 : int(m_pOutput[index] * m_dScale);
}

void CSpectrumAnalyzer::GetBands(int first, int last, std::atomic<int32_t>* dst) const {
    if (first < 0)
        first = 0;
    if (last > kBands - 1)
        last = kBands - 1;
    for (int i = first; i <= last; ++i)
        dst[i].store(BandValue(i), std::memory_order_relaxed);
}

void CSpectrumAnalyzer::GetBands(int first, int last, int* dst) const {
    if (first < 0)
        first = 0;
    if (last > kBands - 1)
        last = kBands - 1;
    for (int i = first; i <= last; ++i)
        dst[i] = BandValue(i);
}
