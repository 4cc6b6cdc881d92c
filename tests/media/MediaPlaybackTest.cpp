// Real playback through the media graph into the rig's null sink: every format is heard at
// the right pitch for the right time, seeking, Play/Stop on a graph already in that state,
// the volume scale, and bad input.
#include "Audible.h"
#include "Pcm.h"
#include "SoundRig.h"
#include "engine/MediaPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>

using namespace mediatest;
using testsupport::SoundRig;

namespace {

const std::string kDir = MELODECK_FIXTURES "/media/";

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Played {
    bool rendered = false;
    double duration = -1;
    double endPosition = -1;
    double seekedTo = -1;    // position read right after the seek
    bool pastLength = false; // a position beyond the length was reported
    std::vector<double> left, right;
};

struct PlayOptions {
    long volume = 0;
    double seekAt = -1, seekTo = -1; // seek once the position passes seekAt
    double stopAfter = -1;           // stop at this position instead of the end
};

// Plays a file to its end (or options.stopAfter) while recording the sink.
Played PlayThrough(const std::string& path, const PlayOptions& o = {}) {
    Played p;
    SoundRig* rig = SoundRig::Get();
    if (!rig)
        return p;
    SoundRig::Recording rec(*rig, kRate);
    {
        CMediaPlayer player;
        p.rendered = player.CreateGraph() && player.RenderFile(path.c_str());
        player.GetDuration(p.duration);
        player.SetVolume(o.volume);
        player.Play();
        bool seeked = false;
        for (int i = 0; p.rendered && i < 400; ++i) { // 20 s at most
            Sleep(50);
            double pos = -1;
            player.GetCurrentPosition(pos);
            player.GetDuration(p.duration); // MPEG audio may know it only after a while
            if (p.duration >= 0 && pos > p.duration)
                p.pastLength = true;
            double end = o.stopAfter >= 0 ? o.stopAfter : p.duration;
            if (o.seekTo >= 0 && !seeked && pos >= o.seekAt) {
                seeked = true;
                EXPECT_TRUE(player.SetCurrentPosition(o.seekTo));
                EXPECT_TRUE(player.GetCurrentPosition(p.seekedTo));
                continue;
            }
            p.endPosition = pos;
            if (end >= 0 && pos >= end)
                break;
        }
        Sleep(400); // what the server still holds reaches the sink
        player.Stop();
    }
    const std::vector<int16_t> pcm = rec.Stop();
    p.left = testsupport::Channel(pcm, 0);
    p.right = testsupport::Channel(pcm, 1);
    return p;
}

std::vector<double> ReadPcmLeft(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s(bytes.size() / 2);
    std::copy(bytes.begin(), bytes.begin() + s.size() * 2, reinterpret_cast<char*>(s.data()));
    return testsupport::Channel(s, 0);
}

class MediaPlayback : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(SoundRig::Get(), nullptr) << "the sound rig did not start"; }
};

} // namespace

TEST_F(MediaPlayback, EveryFormatIsHeardAtItsPitchForItsLength) {
    struct Format {
        const char* file;
        double hz;      // 0: compare with the reference decode instead
        double seconds; // length of the sound
        double tail;    // how much longer the sound may ring (the synthesiser's release)
    };
    const Format kFormats[] = {
        {"tone-440-3s.wav", 440, 3.0, 0.1},
        {"tone-440-3s.wma", 440, 3.0, 0.1},
        {"tone-440-3s.mp2", 440, 3.0, 0.1},
        {"a4-ocarina-3s.mid", 440, 3.0, 0.6},
        {"a4-ocarina-3s.midi", 440, 3.0, 0.6},
        {"a4-ocarina-3s.rmi", 440, 3.0, 0.6},
        {"iso-layer1-44k-stereo.mp1", 0, 49 * 384 / 44100.0, 0.1},
    };
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.file);
        Played p = PlayThrough(kDir + f.file);
        ASSERT_TRUE(p.rendered);
        EXPECT_GT(p.endPosition, 0.0);
        EXPECT_NEAR(p.duration, f.seconds, 0.1);
        EXPECT_EQ(p.endPosition, p.duration); // the end of the stream is the duration
        EXPECT_FALSE(p.pastLength);
        Audible a = FindAudible(p.left);
        ASSERT_GE(a.first, 0) << "nothing was heard";
        EXPECT_GT(a.level, 300);
        EXPECT_GT(a.Seconds(), f.seconds - 0.1);
        EXPECT_LT(a.Seconds(), f.seconds + f.tail);
        if (f.hz > 0) {
            auto middle = Slice(p.left, a.first + kRate / 4, a.last - kRate / 4);
            EXPECT_NEAR(testsupport::DominantFrequency(middle, kRate), f.hz, f.hz * 0.01);
        } else {
            // The recording has the shape of the reference decode.
            auto ref = testsupport::Resample(ReadPcmLeft(kDir + "iso-layer1-44k-stereo.pcm"), 44100,
                                             kRate);
            auto needle = Slice(ref, kRate / 20, kRate / 20 + kRate / 4);
            auto hay = Slice(p.left, a.first - kRate / 10, a.first + kRate / 2);
            double corr = 0;
            testsupport::BestOffset(hay, needle, long(hay.size() - needle.size()), &corr);
            EXPECT_GT(corr, 0.9);
        }
    }
}

// MIDI is heard about as loud as other music: a piano line at velocity 100 at -30 dBFS RMS or
// louder (the synthesizer's default gain played it near -38), while a dense tutti does not
// reach full scale anywhere.
TEST_F(MediaPlayback, MidiIsHeardAtTheLevelOfOtherMusicWithoutClipping) {
    struct Level {
        const char* file;
        double minRmsDb; // over the stretch where it is heard
    };
    const Level kLevels[] = {
        {"piano-scale-velocity100-4s.mid", -30.0},
        {"orchestra-tutti-velocity80-4s.mid", -30.0},
    };
    for (const Level& l : kLevels) {
        SCOPED_TRACE(l.file);
        Played p = PlayThrough(kDir + l.file);
        ASSERT_TRUE(p.rendered);
        Audible a = FindAudible(p.left);
        ASSERT_GE(a.first, 0) << "nothing was heard";
        const double rmsDb =
            20 * std::log10(testsupport::Rms(Slice(p.left, a.first, a.last)) / 32768);
        double peak = 0;
        for (const auto* channel : {&p.left, &p.right})
            for (double v : *channel)
                peak = std::max(peak, std::fabs(v));
        EXPECT_GE(rmsDb, l.minRmsDb);
        EXPECT_LT(peak, 32767) << "clipped";
        std::printf("%s: RMS %.1f dBFS, peak %.1f dBFS\n", l.file, rmsDb,
                    20 * std::log10(peak / 32768));
    }
}

TEST_F(MediaPlayback, SeekingToTwoAndAHalfSecondsContinuesThere) {
    // 440 Hz for the first second, 660 for the second, 880 for the third.
    PlayOptions o;
    o.seekAt = 0.4;
    o.seekTo = 2.5;
    Played p = PlayThrough(kDir + "steps-440-660-880.wav", o);
    ASSERT_TRUE(p.rendered);
    EXPECT_GE(p.seekedTo, 2.45);
    EXPECT_LT(p.seekedTo, 2.8);
    EXPECT_EQ(p.endPosition, p.duration);
    // What is heard: the first step, then the end of the last; the middle one was skipped.
    Audible a = FindAudible(p.left);
    ASSERT_GE(a.first, 0);
    std::vector<int> heard;
    double lastStepSeconds = 0;
    const long win = kRate / 20;
    for (long at = a.first; at + win <= a.last; at += win) {
        auto part = Slice(p.left, at, at + win);
        if (testsupport::Rms(part) < a.level / 2)
            continue; // a gap while the graph flushed
        double hz = testsupport::DominantFrequency(part, kRate);
        int step = std::fabs(hz - 440) < 25   ? 440
                   : std::fabs(hz - 660) < 25 ? 660
                   : std::fabs(hz - 880) < 25 ? 880
                                              : 0;
        if (step == 880)
            lastStepSeconds += 0.05;
        if (step && (heard.empty() || heard.back() != step))
            heard.push_back(step);
    }
    EXPECT_EQ(heard, (std::vector<int>{440, 880}));
    // From 2.5 s on: the last half second of the file.
    EXPECT_NEAR(lastStepSeconds, 0.5, 0.12);
}

// Paused in its second step, the graph falls silent and its position holds; resumed, it
// plays on from there: every step is heard in order, and as much sound as the file holds
// (nothing skipped or played twice).
TEST_F(MediaPlayback, PauseHoldsThePositionAndResumesWhereItPaused) {
    SoundRig::Recording rec(*SoundRig::Get(), kRate);
    double duration = -1;
    {
        CMediaPlayer player;
        ASSERT_TRUE(player.CreateGraph() &&
                    player.RenderFile((kDir + "steps-440-660-880.wav").c_str()));
        ASSERT_TRUE(player.Play());
        double pos = 0;
        for (int i = 0; i < 200 && pos < 1.4; ++i) {
            Sleep(20);
            player.GetCurrentPosition(pos);
        }
        ASSERT_TRUE(player.Pause());
        EXPECT_TRUE(player.IsPaused());
        double atPause = -1, held = -1, heldLater = -1, resumed = -1;
        EXPECT_TRUE(player.GetCurrentPosition(atPause));
        EXPECT_GE(atPause, pos);
        Sleep(300);
        EXPECT_TRUE(player.GetCurrentPosition(held));
        Sleep(300);
        EXPECT_TRUE(player.GetCurrentPosition(heldLater));
        EXPECT_EQ(held, heldLater) << "the position moved while paused";
        EXPECT_TRUE(player.Pause()) << "paused already";
        ASSERT_TRUE(player.Play());
        EXPECT_TRUE(player.GetCurrentPosition(resumed));
        EXPECT_GE(resumed, heldLater);
        player.GetDuration(duration);
        for (int i = 0; i < 300 && pos < duration; ++i) {
            Sleep(20);
            player.GetCurrentPosition(pos);
        }
        Sleep(400);
        player.Stop();
    }
    const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
    ASSERT_GT(duration, 2.9);
    Audible a = FindAudible(left);
    ASSERT_GE(a.first, 0);
    // Steps in 50 ms windows, and the longest quiet stretch between sounds: the pause.
    std::vector<int> heard;
    const long win = kRate / 20;
    long quiet = 0, longestQuiet = 0;
    for (long at = a.first; at + win <= a.last; at += win) {
        auto part = Slice(left, at, at + win);
        if (testsupport::Rms(part) < a.level / 2) {
            longestQuiet = std::max(longestQuiet, quiet += win);
            continue;
        }
        quiet = 0;
        double hz = testsupport::DominantFrequency(part, kRate);
        int step = std::fabs(hz - 440) < 25   ? 440
                   : std::fabs(hz - 660) < 25 ? 660
                   : std::fabs(hz - 880) < 25 ? 880
                                              : 0;
        if (step && (heard.empty() || heard.back() != step))
            heard.push_back(step);
    }
    EXPECT_EQ(heard, (std::vector<int>{440, 660, 880}));
    EXPECT_GE(longestQuiet, kRate / 5) << "not silent while paused";
    EXPECT_NEAR(a.loud, duration, 0.03) << "sound lost or repeated at the pause";
}

namespace {
// Counts the Run and Stop calls that reach the graph.
class CountingControl : public media::IMediaControl {
  public:
    explicit CountingControl(media::IMediaControl* inner) : m_inner(inner) {}
    bool QueryInterface(media::Iid iid, void** out) override {
        return m_inner->QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override {
        uint32_t left = --m_refs;
        if (left == 0) {
            m_inner->Release();
            delete this;
        }
        return left;
    }
    bool Run() override { return ++runs, m_inner->Run(); }
    bool Stop() override { return ++stops, m_inner->Stop(); }
    bool GetState(int ms, media::FilterState* s, bool* i) override {
        return m_inner->GetState(ms, s, i);
    }
    int runs = 0, stops = 0;

  private:
    media::IMediaControl* m_inner;
    uint32_t m_refs = 1;
};

class CountingPlayer : public CMediaPlayer {
  public:
    bool CreateGraph() override {
        bool ok = CMediaPlayer::CreateGraph();
        if (m_pMediaControl)
            m_pMediaControl = control = new CountingControl(m_pMediaControl);
        return ok;
    }
    CountingControl* control = nullptr;
};
} // namespace

TEST_F(MediaPlayback, PlayOnARunningGraphAndStopOnAStoppedOneDoNotActAgain) {
    SoundRig::Recording rec(*SoundRig::Get(), kRate);
    CountingPlayer player;
    ASSERT_TRUE(player.CreateGraph());
    ASSERT_TRUE(player.RenderFile((kDir + "tone-440-3s.wav").c_str()));
    EXPECT_FALSE(player.IsRunning());
    EXPECT_FALSE(player.IsStopped()); // rendered: ready to run, not stopped
    EXPECT_TRUE(player.Play());
    EXPECT_TRUE(player.IsRunning());
    double before = -1, after = -1;
    for (int i = 0; i < 100 && before < 0.5; ++i) {
        Sleep(20);
        player.GetCurrentPosition(before);
    }
    EXPECT_TRUE(player.Play());
    EXPECT_EQ(player.control->runs, 1);
    Sleep(300);
    player.GetCurrentPosition(after);
    EXPECT_GT(after, before + 0.1); // still playing on, not restarted
    EXPECT_TRUE(player.Stop());
    EXPECT_TRUE(player.IsStopped());
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(player.control->stops, 1);
    Sleep(300);
    auto pcm = rec.Stop();
    Audible a = FindAudible(testsupport::Channel(pcm, 0));
    ASSERT_GE(a.first, 0);
    // Heard once, from the start until the stop.
    EXPECT_NEAR(a.Seconds(), after, 0.3);
}

TEST_F(MediaPlayback, VolumeInHundredthsOfADecibel) {
    PlayOptions o;
    o.stopAfter = 1.5;
    Played full = PlayThrough(kDir + "tone-440-3s.wav", o);
    o.volume = -5000;
    Played down50 = PlayThrough(kDir + "tone-440-3s.wav", o);
    o.volume = -10000;
    Played silent = PlayThrough(kDir + "tone-440-3s.wav", o);
    ASSERT_TRUE(full.rendered && down50.rendered && silent.rendered);

    Audible a = FindAudible(full.left), b = FindAudible(down50.left);
    ASSERT_GE(a.first, 0);
    ASSERT_GE(b.first, 0);
    EXPECT_NEAR(a.level, 0.5 * 32767 / std::sqrt(2.0), 500); // the fixture's level
    EXPECT_NEAR(20 * std::log10(b.level / a.level), -50.0, 1.5);
    double loudest = 0;
    for (double v : silent.left)
        loudest = std::max(loudest, std::fabs(v));
    EXPECT_EQ(loudest, 0.0) << "-10000 must be exactly silent";
    EXPECT_GT(silent.left.size(), size_t(kRate)); // the recording did run
}

TEST_F(MediaPlayback, BadInputFailsQuietly) {
    const char* kFiles[] = {"no-such-file.wav", "not-audio.wav", "truncated-header.wma",
                            "empty.mid"};
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        CMediaPlayer player;
        ASSERT_TRUE(player.CreateGraph());
        EXPECT_FALSE(player.RenderFile((kDir + file).c_str()));
        EXPECT_FALSE(player.Play());
        EXPECT_FALSE(player.IsRunning());
        double d = -1;
        EXPECT_FALSE(player.GetDuration(d));
        EXPECT_FALSE(player.SetCurrentPosition(1.0));
        player.Stop();
    }
    // A folder is not a file either.
    CMediaPlayer player;
    ASSERT_TRUE(player.CreateGraph());
    EXPECT_FALSE(player.RenderFile(MELODECK_FIXTURES "/media"));
}
