// The values the user-interface thread reads while the feeder thread of a real MP3 player
// decodes, plays and analyses: the player plays into the private sound rig while this
// thread reads them as the main window's poll and the spectrum view do (the sanitizer
// builds check the sharing), and checks what the reader sees.
#include "DecodeHelpers.h"
#include "SoundRig.h"

#include "engine/Mp3Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace dectest;

TEST(Mp3PlayerShared, ReaderSeesElapsedGrowTheBandsMoveAndTheEnd) {
    ASSERT_NE(testsupport::SoundRig::Get(), nullptr) << "the sound rig did not start";
    CMp3Player player(Fixture("stereo-44100-128k.mp3").c_str());
    ASSERT_EQ(player.LastError(), 0);
    const CMp3Decoder& d = *player.m_pDecoder;
    int lastElapsed = 0, maxBand = 0, reads = 0;
    bool decreased = false;
    // A bound far past the 3 s track, so that a player that never ends fails the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (player.m_bEndOfStream.load(std::memory_order_relaxed) == 0 &&
           std::chrono::steady_clock::now() < giveUp) {
        const int e = d.m_nElapsed.load(std::memory_order_relaxed);
        decreased |= e < lastElapsed;
        lastElapsed = e;
        for (int i = 0; i < 32; ++i)
            maxBand = std::max(maxBand, int(d.m_nBands[i].load(std::memory_order_relaxed)));
        EXPECT_EQ(d.m_nDuration.load(std::memory_order_relaxed), 3);
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(player.m_bEndOfStream.load(), 1) << "the track never ended";
    EXPECT_FALSE(decreased);
    EXPECT_GT(reads, 10);
    EXPECT_EQ(d.m_nElapsed.load(), 3);
    EXPECT_GT(maxBand, 20) << "the feeder's analyser never moved the bands";
    EXPECT_EQ(player.LastError(), 0);
    player.Stop();
}
