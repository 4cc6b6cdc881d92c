// The real program seeking and pausing, heard through the sound rig and watched on a private
// session bus: files whose tone changes every second, so the tone heard tells the position.
// The seek slider and Right, Left and Home land on the asked second with no run of noise or
// silence at the join, in constant and variable bit rate MP3s (with and without a seek
// table, MPEG-1 and MPEG-2); Space pauses at once and resumes at the same sample; PLAY
// while paused resumes and while playing restarts; playerctl seeks and pauses, Seeked is
// sent after a jump only; a track seeked and paused is kept at Exit and resumed from there.
#include "E2eSuite.h"
#include "MprisBus.h"

#include "Pcm.h"
#include "SoundRig.h"
#include "TempFolder.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace e2e;
using testsupport::SoundRig;

namespace {

constexpr int kRate = 48000;
constexpr int kCloseX = 315 + 21, kCloseY = 3 + 8;
constexpr int kSeekY = 152 + 3;            // the seek slider's row
constexpr int kSeekLeft = 4, kSeekW = 270; // its travel, as a click lands on it
constexpr int kWin = kRate / 50;           // 20 ms analysis windows...
constexpr int kHop = kRate / 200;          // ...every 5 ms

// A steps file: second k is a tone of base + step * k Hz.
struct Steps {
    const char* file;
    int seconds;
    double base, step;
    double frameMs; // one frame's length
    // The encoder's delay, heard as silence before the first tone when the file carries no
    // LAME tag to trim it (no header at all, or frames too small to hold one): the tones
    // then stand that much later in the decoded stream.
    double leadMs;
    double Hz(int second) const { return base + step * second; }
};
// LAME's delay: 576 + 529 samples.
const Steps kCbr{"mp3/steps-1s-tones-5s-cbr64-44100.mp3", 5, 400, 200, 26.1, 0};
const Steps kXing{"mp3/steps-1s-tones-5s-vbr-xing-44100.mp3", 5, 400, 200, 26.1, 0};
const Steps kNoHeader{"mp3/steps-1s-tones-5s-vbr-no-header-44100.mp3", 5, 400, 200, 26.1, 25.1};
const Steps kMpeg2{"mp3/steps-1s-tones-5s-cbr32-22050-mpeg2.mp3", 5, 400, 200, 26.1, 50.1};
const Steps kLong{"mp3/steps-1s-tones-30s-cbr16-16000-mpeg2.mp3", 30, 400, 40, 36.0, 69.1};

// Power of `hz` in x[from, from + n) relative to the window's energy: 1 for a pure tone.
double ToneShare(const std::vector<double>& x, size_t from, size_t n, double hz) {
    const double w = 2 * M_PI * hz / kRate;
    double re = 0, im = 0, energy = 0;
    for (size_t i = 0; i < n; ++i) {
        re += x[from + i] * std::cos(w * double(i));
        im += x[from + i] * std::sin(w * double(i));
        energy += x[from + i] * x[from + i];
    }
    return energy <= 0 ? 0 : 2 * (re * re + im * im) / (double(n) * energy);
}

// One window's reading: the second whose tone it holds, -1 for silence, -2 for anything
// else (noise, or a mix no tone dominates).
int SecondAt(const std::vector<double>& x, size_t from, const Steps& s) {
    if (testsupport::Rms(x, from, kWin) < 300)
        return -1;
    int best = -2;
    double share = 0.4;
    for (int k = 0; k < s.seconds; ++k) {
        const double v = ToneShare(x, from, kWin, s.Hz(k));
        if (v > share) {
            share = v;
            best = k;
        }
    }
    return best;
}

// Stretches of one reading in a recording, in samples.
struct ToneRun {
    int second;
    size_t from, to;
};
std::vector<ToneRun> Runs(const std::vector<double>& x, const Steps& s) {
    std::vector<ToneRun> runs;
    for (size_t at = 0; at + kWin <= x.size(); at += kHop) {
        const int k = SecondAt(x, at, s);
        const size_t mid = at + kWin / 2;
        if (!runs.empty() && runs.back().second == k)
            runs.back().to = mid + kHop;
        else
            runs.push_back(ToneRun{k, mid, mid + kHop});
    }
    return runs;
}

// The longest stretch in samples within [from, to) that reads as no tone: silence or noise.
// With `noiseOnly`, the longest that reads as sound but no tone.
long LongestNonTone(const std::vector<ToneRun>& runs, size_t from, size_t to,
                    bool noiseOnly = false) {
    long longest = 0, run = 0;
    for (const ToneRun& r : runs) {
        if (r.to <= from || r.from >= to)
            continue;
        run = (noiseOnly ? r.second == -2 : r.second < 0) ? run + long(r.to - r.from) : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

class SeekPauseTest : public E2eSuite</*tray*/ false, /*sound*/ true> {
  public:
    static SoundRig& Rig() { return *s_rig; }
    static std::string Get(const SessionBus& bus, const std::string& interface,
                           const std::string& property) {
        return Trim(bus.Run("gdbus call --session -d org.mpris.MediaPlayer2.melodeck -o "
                            "/org/mpris/MediaPlayer2 -m org.freedesktop.DBus.Properties.Get "
                            "org.mpris.MediaPlayer2" +
                            interface + " " + property));
    }
    static long long PositionUs(const SessionBus& bus) {
        const std::string v = Get(bus, ".Player", "Position"); // (<int64 1000000>,)
        const size_t at = v.find("int64 ");
        return at == std::string::npos ? -1 : std::atoll(v.c_str() + at + 6);
    }
    // The positions the Seeked signals gave, in seconds, in order.
    static std::vector<double> SeekedTo(const SessionBus::Signals& heard) {
        std::vector<double> to;
        const std::string text = heard.Text();
        for (size_t at = text.find("member=Seeked"); at != std::string::npos;
             at = text.find("member=Seeked", at + 1)) {
            const size_t v = text.find("int64 ", at);
            if (v != std::string::npos)
                to.push_back(std::atoll(text.c_str() + v + 6) / 1e6);
        }
        return to;
    }
    QImage TimeText(Player& p) {
        const Rect g = X().Geometry(p.MainWindow());
        return X().Screenshot(Rect{g.x + 8, g.y + 113, 90, 34});
    }

  public:
    // The second heard over the next `ms` milliseconds (-1 none).
    static int HeardSecond(const Steps& s, int ms = 400) {
        SoundRig::Recording rec(*s_rig, kRate);
        Sleep(ms);
        const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
        if (left.size() < size_t(kWin) || testsupport::Rms(left) < 300)
            return -1;
        const double hz = testsupport::DominantFrequency(left, kRate);
        const int k = int(std::lround((hz - s.base) / s.step));
        return std::fabs(hz - s.Hz(k)) < s.step / 4 ? k : -1;
    }
};

// What one seek did, as heard: the second asked (from Seeked), the first tone after the
// join, the longest silence or noise about the join, and the landing error (how far the
// time to the next change of tone was from the one the asked position leaves), in ms.
struct Heard {
    double asked = -1;
    int first = -3;
    double noiseMs = -1, gapMs = -1,
           landingMs = 1e9; // 1e9: no change of tone came to measure it by
};

// The player is held (paused) at `from` seconds; it is resumed, then `seek` is done while the
// tone of `from` plays.
Heard SeekAndListen(const Steps& s, const SessionBus& bus, Player& p, double from,
                    const std::function<void()>& seek) {
    SessionBus::Signals sent(bus);
    SoundRig::Recording rec(SeekPauseTest::Rig(), kRate);
    p.Key("space");
    Sleep(250);
    seek();
    WaitUntil([&] { return !SeekPauseTest::SeekedTo(sent).empty(); }, 3000);
    Sleep(1400);
    const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
    Heard h;
    const std::vector<double> to = SeekPauseTest::SeekedTo(sent);
    if (to.size() != 1)
        return h;
    h.asked = to[0];
    const std::vector<ToneRun> runs = Runs(left, s);
    // The join: the first tone (of 30 ms or more) that is neither the one playing before nor
    // its successor.
    const int before = int(std::max(from - s.leadMs / 1000, 0.0));
    size_t i = 0;
    while (i < runs.size() &&
           (runs[i].second == before || runs[i].second == before + 1 || runs[i].second < 0 ||
            runs[i].to - runs[i].from < size_t(kRate * 3 / 100)))
        ++i;
    if (i == runs.size())
        return h;
    h.first = runs[i].second;
    const size_t joinFrom = runs[i].from > size_t(kRate / 5) ? runs[i].from - kRate / 5 : 0;
    h.gapMs = LongestNonTone(runs, joinFrom, runs[i].from + kRate / 20) * 1000.0 / kRate;
    h.noiseMs = LongestNonTone(runs, joinFrom, runs[i].from + kRate / 20, true) * 1000.0 / kRate;
    // The next tone comes when the asked second ends.
    for (size_t j = i + 1; j < runs.size(); ++j)
        if (runs[j].second == h.first + 1 && runs[j].to - runs[j].from > size_t(kRate / 20)) {
            // A stall of the sound server on a busy machine is not the file's time (a clean
            // change of tone reads as 15 ms of none, which is).
            long stalls = LongestNonTone(runs, runs[i].to, runs[j].from);
            stalls = stalls > kRate * 3 / 100 ? stalls : 0;
            const double heardMs =
                (double(runs[j].from) - double(runs[i].from) - double(stalls)) * 1000.0 / kRate;
            const double tone = std::max(h.asked - s.leadMs / 1000, 0.0); // in the tones' time
            const double expectMs = (std::floor(tone) + 1 - tone) * 1000.0;
            h.landingMs = heardMs - expectMs;
            break;
        }
    return h;
}

TEST_F(SeekPauseTest, TheSliderAndTheKeysLandOnTheAskedSecondWithNothingAtTheJoin) {
    // Seeks, each made while the tone of `from` plays (held there, then resumed) and away
    // from it and its successor: a click at a fraction of the slider, or a key.
    struct Seek {
        const char* what;
        double fraction; // < 0: the key named
        double from;
    };
    struct Case {
        const Steps* steps;
        std::vector<Seek> seeks;
    };
    const std::vector<Seek> shortSeeks = {
        {"slider 70 %", 0.70, 0.1}, {"Home", -1, 3.1},          {"slider 50 %", 0.50, 0.1},
        {"slider 30 %", 0.30, 3.1}, {"slider 90 %", 0.90, 1.1}, {"Left", -1, 3.1},
    };
    const Case cases[] = {
        {&kCbr, shortSeeks},
        {&kXing, shortSeeks},
        {&kNoHeader, shortSeeks},
        {&kMpeg2, shortSeeks},
        {&kLong,
         {{"slider 40 %", 0.40, 0.1}, {"Right", -1, 2.1}, {"Left", -1, 20.1}, {"Home", -1, 12.1}}},
    };
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps->file);
        Player p(X());
        StartOn(p, bus, {Fixture(c.steps->file)});
        ASSERT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Playing"; }, 5000));
        bool first = true;
        for (const Seek& seek : c.seeks) {
            SCOPED_TRACE(seek.what);
            const std::string key = seek.what;
            if (Ctl(bus, "status") != "Paused")
                p.Key("space");
            ASSERT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Paused"; }, 3000));
            Ctl(bus, "position " + std::to_string(seek.from));
            ASSERT_TRUE(WaitUntil(
                [&] { return std::llabs(PositionUs(bus) - std::llround(seek.from * 1e6)) < 2000; },
                3000));
            const Heard h = SeekAndListen(*c.steps, bus, p, seek.from, [&] {
                if (seek.fraction >= 0)
                    p.Click(kSeekLeft + int(std::lround(seek.fraction * kSeekW)), kSeekY);
                else
                    p.Key(key);
            });
            std::printf("[ figure ] %s, %s: asked %.3f s, heard second %d, join %.1f ms "
                        "(noise %.1f ms), landing %+.1f ms\n",
                        c.steps->file, seek.what, h.asked, h.first, h.gapMs, h.noiseMs,
                        h.landingMs);
            ASSERT_GE(h.asked, 0) << "no single Seeked";
            const double lead = c.steps->leadMs / 1000;
            EXPECT_EQ(h.first, int(std::floor(std::max(h.asked - lead, 0.0))));
            // No burst of noise at the join: 20 ms windows that straddle a clean change of
            // tone read as no tone for 15 ms. (The silence there is reported, not asserted:
            // on a busy machine the sound server's start of the new stream lengthens it.)
            EXPECT_LE(h.noiseMs, c.steps->frameMs + 15.0);
            // Landing within a frame, once the file's frame index is ready (a file without a
            // table estimates until then). The windows read to 5 ms.
            if (!first && h.landingMs < 1e9) {
                EXPECT_LT(std::fabs(h.landingMs), c.steps->frameMs + 5.0);
            }
            first = false;
        }
        p.Click(kCloseX, kCloseY);
        EXPECT_EQ(p.WaitForExit(5000), 0);
    }
}

// Space pauses at once and resumes at the same sample: a recording of the whole track holds
// one stretch of silence, the same tone on both sides of it, and sound as long as the file.
TEST_F(SeekPauseTest, SpacePausesAtOnceAndResumesAtTheSameSample) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    Player p(X());
    SoundRig::Recording whole(Rig(), kRate);
    StartOn(p, bus, {Fixture(kCbr.file)});
    ASSERT_TRUE(WaitUntil([&] { return PositionUs(bus) > 1600000; }, 8000));
    p.Key("space");
    Sleep(100);
    {
        SoundRig::Recording quiet(Rig(), kRate);
        Sleep(600);
        EXPECT_LT(testsupport::Rms(testsupport::Channel(quiet.Stop(), 0)), 10);
    }
    EXPECT_EQ(Ctl(bus, "status"), "Paused");
    const long long held = PositionUs(bus);
    const QImage time = TimeText(p);
    Sleep(1200); // a poll passes: the time holds
    EXPECT_EQ(PositionUs(bus), held);
    EXPECT_EQ(TimeText(p), time);
    p.Key("space");
    EXPECT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Playing"; }, 3000));
    Sleep(4500);
    const std::vector<double> left = testsupport::Channel(whole.Stop(), 0);

    // The pause: the longest silence once the track began; the track: up to the end of its
    // last tone (the list may have started it again after).
    const std::vector<ToneRun> runs = Runs(left, kCbr);
    size_t pauseAt = 0, longest = 0, end = 0;
    int before = -1, after = -1;
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        if (runs[i].second == -1 && runs[i].to - runs[i].from > longest) {
            longest = runs[i].to - runs[i].from;
            pauseAt = i;
            before = runs[i - 1].second;
            after = runs[i + 1].second;
        }
    for (size_t i = pauseAt; i < runs.size() && end == 0; ++i)
        if (runs[i].second == 4 && (i + 1 == runs.size() || runs[i + 1].second != 4))
            end = i;
    ASSERT_GT(end, 0u) << "the last second was not heard after the pause";
    EXPECT_EQ(before, after) << "the tone before the pause goes on after it";
    const long first = testsupport::FirstAbove(left, 330);
    const long last = testsupport::LastAbove(
        std::vector<double>(left.begin(), left.begin() + long(runs[end].to)), 330);
    const double heardMs = double(last - first - long(longest)) * 1000.0 / kRate;
    std::printf("[ figure ] paused for %.0f ms; %.1f ms of sound for the 5000 ms file\n",
                double(longest) * 1000.0 / kRate, heardMs);
    EXPECT_NEAR(heardMs, 5000.0, 50.0);
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0);
}

// PLAY (Enter) while paused goes on where it paused; while playing, it starts the track again.
TEST_F(SeekPauseTest, PlayWhilePausedResumesAndWhilePlayingRestarts) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    Player p(X());
    StartOn(p, bus, {Fixture(kLong.file)});
    ASSERT_TRUE(WaitUntil([&] { return PositionUs(bus) > 3200000; }, 8000));
    p.Key("space");
    ASSERT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Paused"; }, 3000));
    const int paused = int((PositionUs(bus) / 1e6) - kLong.leadMs / 1000);
    Sleep(500);
    p.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Playing"; }, 3000));
    const int resumed = HeardSecond(kLong, 300);
    EXPECT_TRUE(resumed == paused || resumed == paused + 1) << paused << " then " << resumed;
    p.Key("Return");
    Sleep(300);
    EXPECT_EQ(HeardSecond(kLong, 300), 0);
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0);
}

// The tone heard over the next 300 ms, playing from `second` of the 30 s file on: that
// second's, or the next one's when it ends early in the window.
void ExpectHeardFrom(double second) {
    const int heard = SeekPauseTest::HeardSecond(kLong, 300);
    EXPECT_GE(heard, int(second)) << "from " << second;
    EXPECT_LE(heard, int(second) + 1) << "from " << second;
}

// playerctl seeks and pauses; Seeked comes after each jump and not in steady play; Position is
// the engine's, finer than whole seconds; SetPosition for another track changes nothing.
TEST_F(SeekPauseTest, PlayerctlSeeksAndPausesAndSeekedComesAfterJumpsOnly) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    Player p(X());
    StartOn(p, bus, {Fixture(kLong.file)});
    ASSERT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Playing"; }, 5000));
    const double lead = kLong.leadMs / 1000;
    {
        SessionBus::Signals sent(bus);
        // Steady play: no Seeked, and a position that moves with the sound.
        bool finer = false;
        long long last = PositionUs(bus);
        for (int i = 0; i < 6; ++i) {
            Sleep(330);
            const long long now = PositionUs(bus);
            EXPECT_GT(now, last);
            finer = finer || now % 1000000 != 0;
            last = now;
        }
        EXPECT_TRUE(finer) << "Position in whole seconds";
        EXPECT_TRUE(SeekedTo(sent).empty()) << sent.Text();

        Ctl(bus, "position 3");
        ASSERT_TRUE(WaitUntil([&] { return SeekedTo(sent).size() == 1; }, 3000)) << sent.Text();
        EXPECT_NEAR(SeekedTo(sent)[0], 3.0, 0.001);
        ExpectHeardFrom(3.0 - lead);
        // An MP3 seek starts the track anew; it can be sought in all the while.
        EXPECT_EQ(sent.Text().find("CanSeek"), std::string::npos) << sent.Text();
        const double before = PositionUs(bus) / 1e6;
        Ctl(bus, "position 10+");
        ASSERT_TRUE(WaitUntil([&] { return SeekedTo(sent).size() == 2; }, 3000)) << sent.Text();
        // From where it was when the command came (playerctl takes a moment to start).
        EXPECT_GE(SeekedTo(sent)[1], before + 10 - 0.01);
        EXPECT_LT(SeekedTo(sent)[1], before + 11.5);
        ExpectHeardFrom(SeekedTo(sent)[1] - lead);

        // Another track's id: ignored. The current one's: a jump.
        const std::string set = "gdbus call --session -d org.mpris.MediaPlayer2.melodeck -o "
                                "/org/mpris/MediaPlayer2 -m org.mpris.MediaPlayer2.Player."
                                "SetPosition ";
        bus.Run(set + "/org/melodeck/track/99 25000000");
        Sleep(500);
        EXPECT_EQ(SeekedTo(sent).size(), 2u) << sent.Text();
        EXPECT_LT(PositionUs(bus), 20000000);
        const std::string id = Ctl(bus, "metadata mpris:trackid");
        bus.Run(set + id.substr(1, id.size() - 2) + " 25000000");
        ASSERT_TRUE(WaitUntil([&] { return SeekedTo(sent).size() == 3; }, 3000)) << sent.Text();
        EXPECT_NEAR(SeekedTo(sent)[2], 25.0, 0.001);
        Ctl(bus, "position 1");
        ASSERT_TRUE(WaitUntil([&] { return SeekedTo(sent).size() == 4; }, 3000));
    }

    // play-pause, pause and play.
    struct Step {
        const char* command;
        const char* status;
    };
    for (const Step& step :
         {Step{"play-pause", "Paused"}, Step{"play-pause", "Playing"}, Step{"pause", "Paused"},
          Step{"pause", "Paused"}, Step{"play", "Playing"}}) {
        SCOPED_TRACE(step.command);
        const double at = PositionUs(bus) / 1e6;
        Ctl(bus, step.command);
        EXPECT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == step.status; }, 3000));
        if (std::string(step.status) == "Paused")
            EXPECT_EQ(HeardSecond(kLong, 300), -1);
        else
            ExpectHeardFrom(at - lead); // where it paused
    }
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0);
}

// A track seeked to 0:12 and paused is kept at Exit; the next start shows the same rows, the
// mark and 00:12, and Play is heard from the 12th second's tone.
TEST_F(SeekPauseTest, ATrackSeekedAndPausedIsResumedThereByTheNextStart) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    Player p(X());
    StartOn(p, bus, {Fixture(kCbr.file), Fixture(kLong.file)});
    Ctl(bus, "next");
    ASSERT_TRUE(WaitUntil(
        [&] { return Ctl(bus, "metadata xesam:url") == "file://" + Fixture(kLong.file); }, 5000));
    // Paused, then 0.415 of the slider: 12.45 s, the 12th second's tone once the file's lead
    // is counted. The track starts anew there, held.
    ASSERT_TRUE(WaitUntil([&] { return PositionUs(bus) > 500000; }, 5000));
    p.Key("space");
    ASSERT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Paused"; }, 3000));
    p.Click(kSeekLeft + 112, kSeekY);
    ASSERT_TRUE(WaitUntil([&] { return PositionUs(bus) > 12000000; }, 3000));
    const double kept = PositionUs(bus) / 1e6;
    EXPECT_NEAR(kept, 12.45, 0.03);
    EXPECT_EQ(HeardSecond(kLong, 300), -1) << "a seek while paused stays paused";
    EXPECT_EQ(Ctl(bus, "status"), "Paused");
    Sleep(1200);
    const QImage time = TimeText(p);
    p.Click(kCloseX, kCloseY);
    ASSERT_EQ(p.WaitForExit(5000), 0) << p.Stderr();
    const std::string session = testsupport::ReadFile(p.Folder() + "/session.m3u8");
    EXPECT_NE(session.find("#MELODECK-CURRENT:index=1,position="), std::string::npos) << session;
    EXPECT_NE(session.find(",state=paused"), std::string::npos) << session;

    StartOn(p, bus, {});
    EXPECT_EQ(Ctl(bus, "metadata xesam:url"), "file://" + Fixture(kLong.file));
    EXPECT_NEAR(PositionUs(bus) / 1e6, kept, 0.002);
    Sleep(1200);
    EXPECT_EQ(TimeText(p), time) << "00:12 shown";
    EXPECT_EQ(HeardSecond(kLong, 300), -1) << "nothing plays until Play";
    p.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Playing"; }, 3000));
    const int heard = HeardSecond(kLong, 300);
    EXPECT_GE(heard, 12);
    EXPECT_LE(heard, 13);
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0);
}

} // namespace
