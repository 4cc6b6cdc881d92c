// The real program where the engines could wait without end. Things that are not files to
// play: a FIFO named like an MP3 track and one named like a wave file (no writer ever comes),
// then a playable track; neither engine may wait in its open: both rows are passed over as
// failed starts, the window is drawn and the track after them plays. A sound server that
// stops answering while a wave file plays: Next must leave the window's thread free (it
// answers media control while the server is still stopped), and the program plays again
// once the server answers.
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

class RobustnessTest : public E2eSuite</*tray*/ false, /*sound*/ true> {
  protected:
    // PlaybackStatus through media control, with a generous limit so that a player that does
    // not answer fails the test rather than hanging it; "" when no answer came.
    static std::string Status(const SessionBus& bus) {
        int status = -1;
        const std::string out =
            bus.Run("gdbus call --session --timeout 20 -d org.mpris.MediaPlayer2.melodeck -o "
                    "/org/mpris/MediaPlayer2 -m org.freedesktop.DBus.Properties.Get "
                    "org.mpris.MediaPlayer2.Player PlaybackStatus",
                    &status);
        return status == 0 ? out : std::string();
    }
};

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

TEST_F(RobustnessTest, NextWhileTheSoundServerIsStoppedLeavesTheWindowAnswering) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok());
    Player p(X());
    p.UseSessionBus(bus);
    ASSERT_TRUE(p.Start({Fixture("media/tone-440-3s.wav"), Fixture("media/steps-440-660-880.wav"),
                         Fixture("media/tone-440-3s.wav")}));
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    ASSERT_TRUE(WaitUntil([&] { return Status(bus).find("Playing") != std::string::npos; }, 10000))
        << Status(bus);
    Sleep(500);
    {
        SoundRig::Freeze freeze(*s_rig, 120);
        Sleep(300);
        p.Key("ctrl+Right");
        EXPECT_NE(Status(bus), "") << "no answer after Next";
        p.Key("ctrl+Right");
        EXPECT_NE(Status(bus), "") << "no answer after a second Next";
    }
    // The server answers again: a track starts and is heard.
    p.Key("Return");
    EXPECT_TRUE(WaitUntil(
        [&] {
            SoundRig::Recording rec(*s_rig, kRate);
            Sleep(300);
            return testsupport::Rms(testsupport::Channel(rec.Stop(), 0)) >= 300;
        },
        8000));
    EXPECT_TRUE(p.Running());
}

} // namespace
