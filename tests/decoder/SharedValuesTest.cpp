// The values the user-interface thread reads while the feeder thread decodes: run both
// sides at once (the sanitizer builds check the sharing), and check what the reader sees.
#include "DecodeHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace dectest;

TEST(Mp3DecoderShared, ReaderSeesElapsedGrowAndTheEnd) {
    auto d = std::make_unique<CMp3Decoder>();
    d->Open(Fixture("stereo-44100-128k.mp3").c_str());
    ASSERT_EQ(d->m_bOpen.load(), 1);
    const unsigned rate = d->m_Frame.header.samplerate; // read before the feeder starts

    std::thread feeder([&] {
        std::vector<char> block(rate / 15 * 4);
        double samples[128];
        for (int i = 0; i < 2000 && d->m_bEndOfStream.load(std::memory_order_relaxed) == 0; ++i) {
            d->FillBuffer(block.data(), unsigned(block.size()));
            for (int j = 0; j < 128; ++j)
                samples[j] =
                    int16_t(uint16_t(uint8_t(block[4 * j]) | uint8_t(block[4 * j + 1]) << 8));
            d->m_Analyzer.Process(samples);
            d->m_Analyzer.GetBands(0, 42, d->m_nBands);
        }
    });
    int lastElapsed = 0, maxBand = 0;
    bool decreased = false;
    while (d->m_bEndOfStream.load(std::memory_order_relaxed) == 0) {
        const int e = d->m_nElapsed.load(std::memory_order_relaxed);
        decreased |= e < lastElapsed;
        lastElapsed = e;
        for (int i = 0; i < 32; ++i)
            maxBand = std::max(maxBand, int(d->m_nBands[i].load(std::memory_order_relaxed)));
        EXPECT_EQ(d->m_nDuration.load(std::memory_order_relaxed), 3);
        std::this_thread::yield();
    }
    feeder.join();
    EXPECT_FALSE(decreased);
    EXPECT_EQ(d->m_nElapsed.load(), 3);
    for (int i = 0; i < 32; ++i) // what the reader saw, or the last block's values
        maxBand = std::max(maxBand, int(d->m_nBands[i].load()));
    EXPECT_GT(maxBand, 20); // the tones reached the bands
}
