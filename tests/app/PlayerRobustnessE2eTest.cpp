// The real program given things that are not files to play: a FIFO named like an MP3 track
// and one named like a wave file (no writer ever comes), then a playable track. Neither engine
// may wait in its open: both rows are passed over as failed starts, the window is drawn and
// the track after them plays.
#include "E2eSuite.h"

#include "Pcm.h"
#include "SoundRig.h"
#include "TempFolder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace e2e;
using testsupport::SoundRig;

namespace {

constexpr int kRate = 48000;

class RobustnessTest : public E2eSuite</*tray*/ false, /*sound*/ true> {};

TEST_F(RobustnessTest, FifoRowsArePassedOverAndTheNextTrackPlays) {
    testsupport::TempFolder dir;
    ASSERT_EQ(mkfifo((dir / "x.mp3").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "x.wav").c_str(), 0600), 0);
    Player p(X());
    ASSERT_TRUE(
        p.Start({dir / "x.mp3", dir / "x.wav", Fixture("mp3/stereo-44100-128k.mp3")})); // 440 Hz
    const std::string window = p.WaitForMainWindow();
    ASSERT_FALSE(window.empty()) << p.Stderr();
    // Two failed starts take two polls of a second each.
    double tone = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            SoundRig::Recording rec(*s_rig, kRate);
            Sleep(300);
            const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
            tone = left.size() >= kRate / 10 && testsupport::Rms(left) >= 300
                       ? testsupport::DominantFrequency(left, kRate)
                       : 0;
            return std::fabs(tone - 440) <= 0.03 * 440;
        },
        8000))
        << "heard " << tone << " Hz";
    // The window's thread is free: the window is drawn, not left black.
    const Rect g = X().Geometry(window);
    const QImage shot = X().Screenshot(g);
    bool drawn = false;
    for (int y = 0; y < shot.height() && !drawn; y += 4)
        for (int x = 0; x < shot.width() && !drawn; x += 4)
            drawn = (shot.pixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_TRUE(drawn) << "the main window is black";
    p.Key("ctrl+s");
    EXPECT_TRUE(p.Running());
}

} // namespace
