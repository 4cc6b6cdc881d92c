/*
 * Feeds known 128-sample blocks to CSpectrumAnalyzer and checks the result at both of its outlets.
 * Process turns a block into one logarithmic power value per bin, which Output returns unscaled.
 * GetBands then picks a bin for each band, multiplies by the scale and truncates to int. Configure
 * sets the averaging count, scale, floor and band spacing, and may clear the stored values, so its
 * place between Process calls matters. Expected values follow log10(power + 28145.8) - 4.4494132.
 */
#include "spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

std::array<double, 128> Constant(double value) {
    std::array<double, 128> block;
    block.fill(value);
    return block;
}

std::array<double, 128> SineOnBin(double amplitude, int bin) {
    std::array<double, 128> block;
    for (int j = 0; j < 128; ++j)
        block[j] = amplitude * std::sin(2.0 * kPi * bin * j / 128.0);
    return block;
}

// The analyser as the decoder configures it: no smoothing, scale 10, no floor, spacing 1.2.
struct PlayerAnalyser {
    CSpectrumAnalyzer a;
    PlayerAnalyser() { a.Configure(1, 10.0, 1, 1.2); }
    std::array<int, 64> Bands(const std::array<double, 128>& block) {
        a.Process(block.data());
        std::array<int, 64> bands;
        // The marker shows which entries GetBands left alone; its second argument is the last band
        // written, inclusive, so 43 and up keep -999.
        bands.fill(-999);
        a.GetBands(0, 42, bands.data());
        return bands;
    }
};

TEST(SpectrumAnalyzer, SilenceGivesZeroEverywhere) {
    PlayerAnalyser p;
    auto bands = p.Bands(Constant(0.0));
    for (int i = 0; i <= 42; ++i)
        EXPECT_EQ(bands[i], 0) << "band " << i;
    EXPECT_EQ(bands[43], -999) << "GetBands wrote past last";
    // With zero power only log10(28145.8) - 4.4494132 is left, a tiny positive rest that still
    // truncates to 0.
    EXPECT_NEAR(p.a.Output(0), 4e-7, 1e-7);
}

TEST(SpectrumAnalyzer, ConstantThousand) {
    PlayerAnalyser p;
    auto bands = p.Bands(Constant(1000.0));
    // Bin 0 holds log10(31750^2 + 28145.8) - 4.4494132 = 4.554, which times 10 truncates to 45.
    EXPECT_EQ(bands[0], 45);
    EXPECT_EQ(bands[1], 45);
    EXPECT_EQ(bands[2], 3);
    for (int i = 3; i <= 42; ++i)
        EXPECT_EQ(bands[i], 0) << "band " << i;
    // Bin 0's power is the square of the sum of the windowed even samples.
    EXPECT_NEAR(p.a.Output(0), std::log10(std::pow(1000.0 * 31.75, 2) + 28145.8) - 4.4494132, 1e-9);
}

TEST(SpectrumAnalyzer, SineExactlyOnBinTen) {
    struct Case {
        double amplitude;
        int band9, band8, band7, band10;
    };
    // At spacing 1.2 bands 7, 8, 9 and 10 read bins 8, 9, 10 and 12. Bands 7 and 10 are thus both
    // two bins from the tone and share the value 24. Halving the amplitude quarters the power,
    // which takes log10(4) = 0.602 off the output, or about 6 off the band: 75 becomes 69. A -1
    // marks a band that is not checked.
    for (const Case& c : {Case{32767, 75, 69, 24, 24}, Case{16384, 69, -1, -1, -1}}) {
        PlayerAnalyser p;
        auto bands = p.Bands(SineOnBin(c.amplitude, 10));
        SCOPED_TRACE(c.amplitude);
        EXPECT_EQ(bands[9], c.band9);
        if (c.band8 >= 0) {
            EXPECT_EQ(bands[8], c.band8);
            EXPECT_EQ(bands[7], c.band7);
            EXPECT_EQ(bands[10], c.band10);
        }
        // Far from the tone only the window's small leak remains.
        for (int i = 13; i <= 42; ++i)
            EXPECT_LT(bands[i], 10) << "band " << i;
    }
}

TEST(SpectrumAnalyzer, BandTableForSpacings) {
    // Each bin is the band number times 1.2, truncated: band 4 gives 4.8 and bin 4, band 5 gives
    // bin 6, so bin 5 is skipped.
    const int k12[43] = {0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16,
                         18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 30, 31, 32, 33, 34,
                         36, 37, 38, 39, 40, 42, 43, 44, 45, 46, 48, 49, 50};
    CSpectrumAnalyzer a;
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(a.BandBin(i), i) << "spacing 1.0, band " << i;
    a.Configure(1, 10.0, 1, 1.2);
    for (int i = 0; i <= 42; ++i)
        EXPECT_EQ(a.BandBin(i), k12[i]) << "spacing 1.2, band " << i;
    // Bands whose bin lies beyond bin 63 read as 0 instead of outside the spectrum.
    EXPECT_EQ(a.BandBin(63), -1);
    a.Process(Constant(1000.0).data());
    std::vector<int> bands(64, -1);
    a.GetBands(0, 63, bands.data());
    EXPECT_EQ(bands[63], 0);
}

TEST(SpectrumAnalyzer, GetBandsTruncatesAndFillsAtomics) {
    CSpectrumAnalyzer a;
    a.Configure(1, 10.0, 1, 1.2);
    a.Process(SineOnBin(32767, 10).data());
    std::atomic<int32_t> bands[64];
    for (auto& b : bands)
        b = -1;
    a.GetBands(0, 42, bands);
    // The atomic target must get the same truncated value as the plain int array: 7.58 times 10 is
    // stored as 75, not rounded to 76.
    EXPECT_EQ(bands[9].load(), int(a.Output(10) * 10.0));
    EXPECT_EQ(bands[9].load(), 75);
    EXPECT_EQ(bands[43].load(), -1);
}

TEST(SpectrumAnalyzer, SmoothingOverFourBlocks) {
    CSpectrumAnalyzer a;
    a.Configure(4, 10.0, 1, 1.0);
    const auto block = Constant(1000.0);
    // Each block moves the output a quarter of the way to 4.554: 4.554 / 4 = 1.1385, then 0.75 *
    // 1.1385 + 1.1385 = 1.9924.
    const double expected[] = {1.1385, 1.9924, 2.6328};
    double prev = 0.0, prevDistance = 0.0;
    const double final = std::log10(std::pow(1000.0 * 31.75, 2) + 28145.8) - 4.4494132;
    for (int n = 0; n < 8; ++n) {
        a.Process(block.data());
        if (n < 3) {
            EXPECT_NEAR(a.Output(0), expected[n], 1e-4) << "block " << n;
        }
        const double distance = final - a.Output(0);
        if (n > 0) {
            // The remaining distance shrinks by the same factor at every block, so the output
            // nears the final value from below without reaching it in these eight blocks.
            EXPECT_NEAR(distance / prevDistance, 0.75, 1e-12);
        }
        prevDistance = distance;
        prev = a.Output(0);
    }
    EXPECT_LT(prev, final);
}

TEST(SpectrumAnalyzer, NegativeValueWithFloorDecaysByThreeQuarters) {
    CSpectrumAnalyzer a;
    a.Configure(4, 10.0, 50, 1.0);      // floor 5.0
    a.Process(Constant(1000.0).data()); // bin 0: v = 4.554 - 5 < 0
    EXPECT_EQ(a.Output(0), 0.0);
    a.Configure(4, 10.0, 1, 1.0); // same count: output kept, floor 0
    for (int n = 0; n < 3; ++n)
        a.Process(Constant(1000.0).data());
    const double before = a.Output(0);
    a.Configure(4, 10.0, 50, 1.0);
    a.Process(Constant(1000.0).data());
    // A value below the floor is not averaged in as a negative number; the old output just loses a
    // quarter, here 2.633 to 1.975.
    EXPECT_DOUBLE_EQ(a.Output(0), 0.75 * before);
    // The scale is stretched so that the floor leaves the full range: 10 * 10 / (10 - 5).
    std::vector<int> bands(64);
    a.GetBands(0, 0, bands.data());
    EXPECT_EQ(bands[0], int(a.Output(0) * 20.0));
}

TEST(SpectrumAnalyzer, CountChangesAndNonPositiveCountsClearTheOutput) {
    struct Case {
        int firstCount, secondCount;
        bool cleared;
    };
    // A positive count keeps the output only when it is set again unchanged. A count of 0 or less
    // clears it even if it is the same as before.
    for (const Case& c : {Case{1, 1, false}, Case{1, 4, true}, Case{4, 4, false}, Case{0, 0, true},
                          Case{-3, -3, true}, Case{1, 0, true}}) {
        CSpectrumAnalyzer a;
        a.Configure(c.firstCount, 10.0, 1, 1.0);
        a.Process(Constant(1000.0).data());
        ASSERT_GT(a.Output(0), 0.0);
        a.Configure(c.secondCount, 10.0, 1, 1.0);
        EXPECT_EQ(a.Output(0) == 0.0, c.cleared) << c.firstCount << " -> " << c.secondCount;
    }
    // A count below 1 averages like count 1: each block replaces the value.
    CSpectrumAnalyzer a;
    a.Configure(0, 10.0, 1, 1.0);
    a.Process(Constant(1000.0).data());
    a.Process(Constant(1000.0).data());
    EXPECT_NEAR(a.Output(0), 4.554, 1e-3);
}

TEST(SpectrumAnalyzer, MatchesDirectTransformOnNoise) {
    // Any correct transform: compare every bin with a direct DFT of the windowed block.
    std::array<double, 128> block;
    uint32_t seed = 12345;
    for (auto& s : block) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 16 bits, taken as signed, give samples over the full range from -32768 to
        // 32767; the fixed seed makes each run the same.
        s = double(int32_t(seed) >> 16);
    }
    CSpectrumAnalyzer a;
    a.Process(block.data());
    double x[128];
    for (int j = 0; j < 128; ++j)
        x[j] = (0.5 - 0.5 * std::cos(2 * kPi * j / 127)) * block[j];
    // Bin 0 is left out because its power comes from the even samples alone, so a plain DFT sum
    // over all 128 would not match it.
    for (int k = 1; k < 64; ++k) {
        double re = 0, im = 0;
        for (int j = 0; j < 128; ++j) {
            re += x[j] * std::cos(2 * kPi * j * k / 128);
            im -= x[j] * std::sin(2 * kPi * j * k / 128);
        }
        EXPECT_NEAR(a.Output(k), std::log10(re * re + im * im + 28145.8) - 4.4494132, 1e-9)
            << "bin " << k;
    }
}

} // namespace
