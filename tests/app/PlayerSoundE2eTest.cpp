// The real program playing into the private sound rig: a file named on the command line
// plays, Ctrl+S stops it, Enter plays again and the time reads 00:00 after Stop; Next and
// Previous in the three play orders; Next after Stop plays fully (the time runs, the order
// goes on); the random order's picks; the volume slider's keys heard, and one volume for
// an MP3 and a WAV; a list file loaded as a list, a track that cannot start passed over and
// a short track followed by the next one; the next track starts when the last one ends,
// whatever engine played it, with no more than a short silence between them; tracks of other
// kinds in a row (their engines made ahead near each end) joined with a short silence, each
// heard alone and marked as it is heard; Stop is silent at once, near a track's end too.
#include "E2eSuite.h"
#include "MprisBus.h"

#include "Pcm.h"
#include "SoundRig.h"
#include "TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace e2e;
using testsupport::SoundRig;

namespace {

constexpr int kRate = 48000;
constexpr int kCloseX = 315 + 21, kCloseY = 3 + 8;
constexpr int kMenuX = 3 + 14, kMenuY = 3 + 8;
// Tracks told apart by their left channel's tone.
const char* const kLow = "mp3/stereo-32000-96k.mp3";     // 300 Hz
const char* const kMiddle = "mp3/stereo-44100-128k.mp3"; // 440 Hz
const char* const kHigh = "mp3/mono-44100-64k.mp3";      // 1000 Hz

class SoundTest : public E2eSuite</*tray*/ false, /*sound*/ true> {
  protected:
    // The tone heard over the next `ms` milliseconds in Hz (rounded to 10), 0 for silence.
    static int Heard(int ms = 500) {
        SoundRig::Recording rec(*s_rig, kRate);
        Sleep(ms);
        return ToneOf(testsupport::Channel(rec.Stop(), 0));
    }
    static int ToneOf(const std::vector<double>& left) {
        if (left.size() < kRate / 10 || testsupport::Rms(left) < 300)
            return 0;
        // A 100 ms window resolves 10 Hz, and one that holds the start of a tone leans off
        // it: the fixtures' tones are told apart by the nearest one within 3 %.
        const double f = testsupport::DominantFrequency(left, kRate);
        for (int tone : {300, 440, 1000})
            if (std::fabs(f - tone) <= 0.03 * tone)
                return tone;
        return static_cast<int>(std::lround(f / 10) * 10);
    }
    // The tracks heard in turn, by which of `tones` 100 ms windows hold (a window that holds a
    // change of track reads as neither); *heardBy: the end of the first window of the n-th.
    static std::vector<int> TonesInTurn(const std::vector<double>& left, std::vector<int> tones,
                                        size_t n, size_t* heardBy) {
        std::vector<int> seen;
        for (size_t at = 0; at + kRate / 10 <= left.size(); at += kRate / 10) {
            const int tone = ToneOf(
                std::vector<double>(left.begin() + long(at), left.begin() + long(at + kRate / 10)));
            if (std::count(tones.begin(), tones.end(), tone) &&
                (seen.empty() || seen.back() != tone)) {
                seen.push_back(tone);
                if (seen.size() == n)
                    *heardBy = at + kRate / 10;
            }
        }
        return seen;
    }
    // The left channel's loudness over the next `ms` milliseconds: the median RMS of its
    // 20 ms pieces that hold sound, so that a gap between tracks or a track's end in the
    // window does not lower it (0 for silence).
    static double Level(int ms = 400) {
        SoundRig::Recording rec(*s_rig, kRate);
        Sleep(ms);
        const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
        std::vector<double> pieces;
        for (size_t at = 0; at + kRate / 50 <= left.size(); at += kRate / 50) {
            const double rms = testsupport::Rms(
                std::vector<double>(left.begin() + long(at), left.begin() + long(at + kRate / 50)));
            if (rms > 10) // the null sink's silence is exact zeros
                pieces.push_back(rms);
        }
        if (pieces.empty())
            return 0;
        std::nth_element(pieces.begin(), pieces.begin() + long(pieces.size() / 2), pieces.end());
        return pieces[pieces.size() / 2];
    }
    // The tone after a key press, once the new track has started.
    int AfterKey(Player& p, const std::string& key) {
        p.Key(key);
        Sleep(500);
        return Heard(400);
    }
    QImage TimeText(Player& p) {
        const Rect g = X().Geometry(p.MainWindow());
        return X().Screenshot(Rect{g.x + 8, g.y + 113, 90, 34});
    }
};

TEST_F(SoundTest, TheFileNamedPlaysCtrlSStopsEnterPlaysAgain) {
    // What "00:00" looks like: a player that never played.
    QImage idle;
    {
        Player ref(X());
        ASSERT_TRUE(ref.Start());
        ASSERT_FALSE(ref.WaitForMainWindow().empty()) << ref.Stderr();
        Sleep(600);
        idle = TimeText(ref);
        ref.Click(kCloseX, kCloseY);
        ASSERT_EQ(ref.WaitForExit(5000), 0);
    }
    Player p(X());
    ASSERT_TRUE(p.Start({Fixture(kMiddle)}));
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    EXPECT_EQ(Heard(), 440);
    EXPECT_TRUE(WaitUntil([&] { return TimeText(p) != idle; }, 3000)) << "the time never moved";

    EXPECT_EQ(AfterKey(p, "ctrl+s"), 0);
    Sleep(1200); // a poll passes: the display stays reset
    EXPECT_EQ(TimeText(p), idle);
    EXPECT_EQ(AfterKey(p, "Return"), 440);
    EXPECT_TRUE(p.Running());
}

TEST_F(SoundTest, NextAndPreviousInSequenceAndRepeatOne) {
    Player p(X(), "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
    ASSERT_TRUE(p.Start({Fixture(kLow), Fixture(kMiddle), Fixture(kHigh)}));
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    EXPECT_EQ(Heard(), 300);
    EXPECT_EQ(AfterKey(p, "ctrl+Right"), 440);
    EXPECT_EQ(AfterKey(p, "ctrl+Right"), 1000);
    EXPECT_EQ(AfterKey(p, "ctrl+Right"), 300) << "Next on the last track plays the first";
    EXPECT_EQ(AfterKey(p, "ctrl+Left"), 1000) << "Previous on the first plays the last";

    // Repeat one through the menu: Next and Previous replay the track.
    p.Click(kMenuX, kMenuY);
    Sleep(400);
    X().Xdotool("key m s");
    Sleep(300);
    EXPECT_EQ(AfterKey(p, "ctrl+Right"), 1000);
    EXPECT_EQ(AfterKey(p, "ctrl+Left"), 1000);
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0);
    EXPECT_EQ(p.ConfigText(), "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:0\r\n");
}

TEST_F(SoundTest, RandomPicksPlayTracksOfTheList) {
    // Which tracks come differs from run to run (the window test checks the seeds).
    Player p(X(), "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:2\r\n");
    ASSERT_TRUE(p.Start({Fixture(kLow), Fixture(kMiddle), Fixture(kHigh)}));
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    Sleep(300);
    for (int i = 0; i < 4; ++i) {
        const int tone = AfterKey(p, i % 2 ? "ctrl+Left" : "ctrl+Right");
        EXPECT_TRUE(tone == 300 || tone == 440 || tone == 1000) << tone;
    }
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0);
}

TEST_F(SoundTest, NextAfterStopPlaysFullyTheTimeRunsAndTheOrderGoesOn) {
    Player p(X(), "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
    ASSERT_TRUE(p.Start({Fixture(kLow), Fixture(kMiddle), Fixture(kHigh)}));
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    EXPECT_EQ(Heard(), 300);
    EXPECT_EQ(AfterKey(p, "ctrl+s"), 0);
    Sleep(1200); // a poll passes: the display reads 00:00
    const QImage stopped = TimeText(p);
    EXPECT_EQ(AfterKey(p, "ctrl+Right"), 440);
    EXPECT_TRUE(WaitUntil([&] { return TimeText(p) != stopped; }, 3000)) << "the time stood";
    // The 3 s track ends and the order goes on to the next one.
    EXPECT_TRUE(WaitUntil([&] { return Heard(300) == 1000; }, 6000)) << "nothing followed";
}

TEST_F(SoundTest, TheVolumeSlidersKeysAreHeardAndOneVolumeServesBothEngines) {
    constexpr int kVolumeHalfX = 290 + 2 + 32, kVolumeY = 149 + 6; // half of the travel
    Player p(X(), "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
    // The WAV twice: a slow machine that reaches its end hears the same tone go on.
    const std::string wav = Fixture("media/tone-440-3s.wav");
    // An MP3 of 2 s of silence and 30 s of tone: no end of track comes between its levels.
    ASSERT_TRUE(p.Start({Fixture("mp3/vbr-no-header-2s-silence-30s-tone-44100.mp3"), wav, wav}));
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    ASSERT_TRUE(WaitUntil([] { return Level(300) > 300; }, 6000)) << "the MP3 was not heard";
    const double mp3Full = Level();
    p.Click(kVolumeHalfX, kVolumeY);
    Sleep(400); // the blocks queued already were made at the old volume
    const double mp3Half = Level();
    EXPECT_NEAR(mp3Half / mp3Full, 0.5, 0.08) << "a click at half the slider";
    // The WAV starts at the slider's volume; End, pressed on the slider, is heard.
    p.Key("ctrl+Right");
    Sleep(500);
    const double wavHalf = Level();
    p.Key("End");
    Sleep(600); // what the sound server holds already was made at the old volume
    const double wavFull = Level();
    ASSERT_GT(wavFull, 300) << "the WAV was not heard";
    EXPECT_NEAR(wavHalf / wavFull, 0.5, 0.08);
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0);
}

TEST_F(SoundTest, AListPlaysPastATrackThatCannotStartAndOnToTheNextTrack) {
    testsupport::TempFolder dir;
    // Not audio, then a 0.6 s tone of 1 kHz, then 440 Hz.
    testsupport::WriteFile(dir / "broken.wav", "RIFF not really a wave file");
    testsupport::WriteFile(dir / "short.mp3", testsupport::ReadFile(Fixture(
                                                  "playback/tone-1khz-0.6s-stereo-44100.mp3")));
    testsupport::WriteFile(dir / "long.mp3", testsupport::ReadFile(Fixture(kMiddle)));
    testsupport::WriteFile(dir / "list.m3u", "#EXTM3U\n" + (dir / "broken.wav") + "\n" +
                                                 (dir / "short.mp3") + "\n" + (dir / "long.mp3") +
                                                 "\n");
    Player p(X());
    SoundRig::Recording rec(*s_rig, kRate);
    ASSERT_TRUE(p.Start({dir / "list.m3u"}));
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    Sleep(5000);
    const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
    // The two tracks' tones in 100 ms windows, in order (the first two changes). A window that
    // holds a change of track, or the recording's cut-off end, reads as neither and is passed over.
    std::vector<int> seen;
    for (size_t at = 0; at + kRate / 10 <= left.size(); at += kRate / 10) {
        const int tone = ToneOf(
            std::vector<double>(left.begin() + long(at), left.begin() + long(at + kRate / 10)));
        if ((tone == 1000 || tone == 440) && (seen.empty() || seen.back() != tone))
            seen.push_back(tone);
    }
    // With no gaps left between tracks the list may come round again before the end.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 2), (std::vector<int>{1000, 440}));
}

// The longest run of silence (left channel below 1 % of full scale) between the first and
// the last sound of a recording before `end`, in samples.
long LongestSilenceWithin(const std::vector<double>& left, size_t end) {
    constexpr double kQuiet = 330;
    long first = -1, last = -1;
    for (long i = 0; i < long(std::min(end, left.size())); ++i)
        if (std::fabs(left[size_t(i)]) >= kQuiet) {
            if (first < 0)
                first = i;
            last = i;
        }
    long longest = 0, run = 0;
    for (long i = first; first >= 0 && i <= last; ++i) {
        run = std::fabs(left[size_t(i)]) < kQuiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A track that ends is followed by the next at once, not at the next second's poll: the
// recording of two tracks in a row holds both tones and less than 150 ms of silence between
// them, for the MP3 engine's end and for the media framework's.
TEST_F(SoundTest, TheNextTrackFollowsTheEndOfTheLastWithoutAGap) {
    struct Case {
        const char* first;
        const char* second;
        int firstTone, secondTone;
        int recordMs;
    };
    const Case cases[] = {
        {"playback/tone-1khz-0.6s-stereo-44100.mp3", kMiddle, 1000, 440, 4000},
        {"media/tone-440-3s.wav", "playback/tone-1khz-0.6s-stereo-44100.mp3", 440, 1000, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        testsupport::TempFolder dir;
        const std::string first = dir / (std::string("1") + std::strrchr(c.first, '.'));
        const std::string second = dir / (std::string("2") + std::strrchr(c.second, '.'));
        testsupport::WriteFile(first, testsupport::ReadFile(Fixture(c.first)));
        testsupport::WriteFile(second, testsupport::ReadFile(Fixture(c.second)));
        Player p(X());
        SoundRig::Recording rec(*s_rig, kRate);
        ASSERT_TRUE(p.Start({first, second}));
        ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
        Sleep(c.recordMs);
        const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
        size_t secondHeard = 0;
        const std::vector<int> seen =
            TonesInTurn(left, {c.firstTone, c.secondTone}, 2, &secondHeard);
        // The list may have come round to its first track again by the end.
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[0], c.firstTone);
        EXPECT_EQ(seen[1], c.secondTone);
        EXPECT_LT(LongestSilenceWithin(left, secondHeard), kRate * 150 / 1000);
    }
}

// An MP3, a WAV and an MP3 in a row (the framework's engine made ahead while the first plays,
// the MP3 engine while the second does, each promoted at the end): heard one after the other,
// never two at once, with only a short silence at each join; media control names the last
// one once it is heard.
TEST_F(SoundTest, AnMp3AWavAndAnMp3PlayInARowWithShortJoinsAndTheMarkFollows) {
    testsupport::TempFolder dir;
    const std::string files[] = {dir / "1.mp3", dir / "2.wav", dir / "3.mp3"};
    testsupport::WriteFile(files[0], testsupport::ReadFile(Fixture(kHigh)));
    testsupport::WriteFile(files[1], testsupport::ReadFile(Fixture("media/tone-440-3s.wav")));
    testsupport::WriteFile(files[2], testsupport::ReadFile(Fixture(kLow)));
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    Player p(X(), "PlayList:1\r\nPlayMode:1\r\n");
    SoundRig::Recording rec(*s_rig, kRate);
    StartOn(p, bus, {files[0], files[1], files[2]});
    ASSERT_TRUE(
        WaitUntil([&] { return Ctl(bus, "metadata xesam:url") == "file://" + files[2]; }, 15000))
        << Ctl(bus, "metadata");
    Sleep(1500);
    const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
    EXPECT_EQ(Ctl(bus, "metadata xesam:url"), "file://" + files[2]);
    size_t thirdHeard = 0;
    const std::vector<int> seen = TonesInTurn(left, {1000, 440, 300}, 3, &thirdHeard);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 3), (std::vector<int>{1000, 440, 300}));
    EXPECT_LT(LongestSilenceWithin(left, thirdHeard), kRate * 150 / 1000);
}

// Stop silences the track at once: the blocks already queued are dropped, so a recording
// taken from a short margin after the key holds nothing but silence. Near the track's end,
// where the next track's engine waits made ahead, nothing is heard either when the track
// would have ended, and Play starts the track that was playing. A pause in the track's last
// half second, once the next track's start is timed for the end, holds everything as silent,
// and the resume plays the rest of the track and then the next.
TEST_F(SoundTest, StopOrPauseIsSilentAtOnceAndStaysSoNearATracksEnd) {
    struct Case {
        const char* what;
        double from;       // position (s) of the 6 s track where the key is pressed
        const char* key;   // the key, and then the key that plays again
        const char* again; //
        int heard;         // the tone heard 0.6 s after that
    };
    const Case kCases[] = {
        {"stop", 4.1, "ctrl+s", "Return", 1000},
        {"pause", 5.65, "space", "space", 440},
    };
    testsupport::TempFolder dir;
    const std::string first = dir / "1.mp3", second = dir / "2.wav";
    const std::string tone = testsupport::ReadFile(Fixture(kHigh));
    testsupport::WriteFile(first, tone + tone); // 6 s
    testsupport::WriteFile(second, testsupport::ReadFile(Fixture("media/tone-440-3s.wav")));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SessionBus bus;
        ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
        Player p(X(), "PlayList:1\r\nPlayMode:1\r\n");
        StartOn(p, bus, {first, second});
        ASSERT_EQ(Heard(300), 1000);
        // In the track's last seconds, where a poll has made the next track's engine.
        ASSERT_TRUE(
            WaitUntil([&] { return std::atof(Ctl(bus, "position").c_str()) >= c.from; }, 10000))
            << Ctl(bus, "position");
        p.Key(c.key);
        Sleep(100);
        {
            SoundRig::Recording rec(*s_rig, kRate);
            Sleep(3000);
            EXPECT_LT(testsupport::Rms(testsupport::Channel(rec.Stop(), 0)), 10);
        }
        p.Key(c.again);
        Sleep(600);
        EXPECT_EQ(Heard(300), c.heard);
    }
}

} // namespace
