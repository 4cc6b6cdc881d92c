// MIDI through the media graph's own synthesizer, into the rig's null sink: the sound font is
// loaded once for the process however many MIDI graphs follow or play at once, every track is
// heard at its pitch, and a seek stops the notes of the position it leaves.
#include "Audible.h"
#include "Pcm.h"
#include "SoundRig.h"
#include "engine/MediaPlayer.h"
#include "platform/media/SoundFont.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace mediatest;
using namespace std::chrono_literals;
using std::this_thread::sleep_for;
using testsupport::SoundRig;

namespace {

const std::string kDir = MELODECK_FIXTURES "/media/";

// Plays a file to its end while recording the sink's left channel; once the position passes
// `seekAt` (when given) it seeks to `seekTo`.
std::vector<double> PlayAndRecord(const std::string& file, double seekAt = -1, double seekTo = -1) {
    SoundRig::Recording rec(*SoundRig::Get(), kRate);
    {
        CMediaPlayer player;
        EXPECT_TRUE(player.CreateGraph() && player.RenderFile((kDir + file).c_str()));
        EXPECT_TRUE(player.Play());
        double pos = 0, duration = -1;
        for (int i = 0; i < 200 && !(duration > 0 && pos >= duration); ++i) { // 10 s at most
            sleep_for(50ms);
            player.GetCurrentPosition(pos);
            player.GetDuration(duration);
            if (seekAt >= 0 && pos >= seekAt) {
                EXPECT_TRUE(player.SetCurrentPosition(seekTo));
                seekAt = -1;
            }
        }
        EXPECT_GE(pos, duration) << "did not play to its end";
        sleep_for(400ms); // what the server still holds reaches the sink
        player.Stop();
    }
    return testsupport::Channel(rec.Stop(), 0);
}

// Seconds of the recording, in 50 ms windows, that are heard with `hz` the strongest tone.
double SecondsAt(const std::vector<double>& x, double hz) {
    const Audible a = FindAudible(x);
    const long win = kRate / 20;
    double seconds = 0;
    for (long at = a.first; a.first >= 0 && at + win <= a.last; at += win) {
        auto part = Slice(x, at, at + win);
        if (testsupport::Rms(part) > a.level / 4 &&
            std::fabs(testsupport::DominantFrequency(part, kRate) - hz) < hz * 0.03)
            seconds += 0.05;
    }
    return seconds;
}

class MidiSynth : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(SoundRig::Get(), nullptr) << "the sound rig did not start"; }
};

} // namespace

TEST_F(MidiSynth, TwoMidiTracksInARowLoadTheSoundFontOnceAndAreHeard) {
    for (int track = 0; track < 2; ++track) {
        SCOPED_TRACE(track);
        const std::vector<double> left = PlayAndRecord("a4-ocarina-3s.mid");
        const Audible a = FindAudible(left);
        ASSERT_GE(a.first, 0) << "nothing was heard";
        EXPECT_GT(a.level, 300);
        EXPECT_NEAR(a.Seconds(), 3.0, 0.3);
        EXPECT_GT(SecondsAt(left, 440), 2.5);
        EXPECT_EQ(media::SoundFontLoads(), 1);
    }
}

// As while one track hands over to the next: two MIDI graphs play at once, each through a
// synthesizer of its own over the one font, and both move on.
TEST_F(MidiSynth, TwoMidiGraphsPlayAtOnceOverTheOneFont) {
    SoundRig::Recording rec(*SoundRig::Get(), kRate);
    double positions[2] = {0, 0};
    {
        CMediaPlayer first, second;
        ASSERT_TRUE(first.CreateGraph() && first.RenderFile((kDir + "a4-ocarina-3s.mid").c_str()));
        ASSERT_TRUE(second.CreateGraph() &&
                    second.RenderFile((kDir + "piano-scale-velocity100-4s.mid").c_str()));
        ASSERT_TRUE(first.Play());
        ASSERT_TRUE(second.Play());
        sleep_for(1500ms);
        first.GetCurrentPosition(positions[0]);
        second.GetCurrentPosition(positions[1]);
        first.Stop();
        second.Stop();
    }
    const Audible a = FindAudible(testsupport::Channel(rec.Stop(), 0));
    EXPECT_GE(a.first, 0) << "nothing was heard";
    EXPECT_GT(positions[0], 1.0);
    EXPECT_GT(positions[1], 1.0);
    EXPECT_EQ(media::SoundFontLoads(), 1);
}

// The file holds A4 for its first second, then silence up to E5 from 3.5 to 5 s. A seek back
// from early in E5 to 1.5 s leaves E5 sounding, and its note-off comes only at 5 s again:
// the note must end at the seek, not ring on through the silence.
TEST_F(MidiSynth, ASeekStopsTheNotesOfThePositionItLeaves) {
    const std::vector<double> left = PlayAndRecord("a4-1s-then-e5-3.5-to-5s.mid", 3.8, 1.5);
    const double a4 = SecondsAt(left, 440), e5 = SecondsAt(left, 659.3);
    EXPECT_NEAR(a4, 1.0, 0.3);
    // Up to half a second before the seek (it is sent at the first 50 ms poll past 3.8 s, and
    // the sound server holds some), then the whole note again.
    EXPECT_GT(e5, 1.4) << "E5 was not heard again after the seek";
    EXPECT_LT(e5, 2.4) << "E5 rang on after the seek";
}
