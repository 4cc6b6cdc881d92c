// Short-time spectrum of 128-sample PCM blocks, read out as integer band values.
//
// Process windows a block (symmetric Hann), takes a 128-point real transform, turns each
// bin's power into a logarithmic value, and smooths it over N blocks; GetBands scales the
// bins chosen by the band spacing into integers. Configure runs before the feeding thread
// starts; Process and GetBands then run on that thread only. No lock is taken.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class CSpectrumAnalyzer {
  public:
    static constexpr int kBlock = 128;
    static constexpr int kBands = 64;

    CSpectrumAnalyzer();
    virtual ~CSpectrumAnalyzer();
    CSpectrumAnalyzer(const CSpectrumAnalyzer&) = delete;
    CSpectrumAnalyzer& operator=(const CSpectrumAnalyzer&) = delete;

    // count: blocks to smooth over (< 1 means 1); floorSelector 10..99 gives a floor of a
    // tenth of it, anything else none; band i shows bin trunc(i * spacing).
    void Configure(int count, double scale, int floorSelector, double spacing);
    // Analyses one block of 128 samples. Allocates nothing.
    void Process(const double* samples);
    // dst[i] = band value i for i = first..last (clamped to 0..63).
    void GetBands(int first, int last, std::atomic<int32_t>* dst) const;
    void GetBands(int first, int last, int* dst) const;
    void ClearOutput();

    // Smoothed logarithmic value of bin k (0..63), for checks and tools.
    double Output(int bin) const { return m_pOutput[2 * bin]; }
    // Bin shown by band i, or -1 when the spacing puts it beyond the last bin.
    int BandBin(int band) const { return m_nBandIndex[band] < 0 ? -1 : m_nBandIndex[band] / 2; }

  private:
    int BandValue(int band) const;
    void Transform(); // m_pWork (real) -> m_pRe/m_pIm (complex spectrum)

    int m_nPrevCount = 0;
    int m_nCount = 1;
    int m_nBandIndex[kBands] = {}; // index into m_pOutput, or -1 when out of range
    double m_dScale = 10.0;
    double m_dFloor = 0.0;
    // Transform tables, computed once: twiddles and the bit-reversal permutation.
    std::unique_ptr<double[]> m_pCos;
    std::unique_ptr<double[]> m_pSin;
    std::unique_ptr<int[]> m_pBitRev;
    std::unique_ptr<double[]> m_pWindow;
    std::unique_ptr<double[]> m_pOutput; // entry 2k holds bin k; odd entries stay 0
    std::unique_ptr<double[]> m_pWork;   // windowed block
    std::unique_ptr<double[]> m_pRe;     // transform work area
    std::unique_ptr<double[]> m_pIm;
};
