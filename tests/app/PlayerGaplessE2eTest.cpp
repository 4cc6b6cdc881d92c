// The real program playing tracks in a row into the private sound rig: one 440 Hz tone cut
// into three files (MP3 files at samples that are no frame boundaries, wave files at samples
// that no block size divides), named on the command line, is heard as the tone whole (no
// silence at either join, the phase continuous, the length of the tone), and media control
// follows each track as it is heard.
#include "E2eSuite.h"
#include "MprisBus.h"

#include "Pcm.h"
#include "SoundRig.h"
#include "TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

using namespace e2e;
using testsupport::SoundRig;

namespace {

constexpr int kSinkRate = 48000;
constexpr int kRate = 44100; // of the MP3 files
const char* const kSequential = "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n";

// One tone cut in three files, joined by the engine that plays them.
struct Tone {
    const char* name;
    const char* parts; // the fixture's path, "%d" for the part's number
    int rate;
    long cuts[2]; // where the tone was cut, in samples of the files
    long samples;
    // How far the length heard may be off: an MP3 frame, or what the framework clips at a
    // stream's ends (up to 25 ms each).
    double slackMs;

    std::string Part(int i) const {
        char name[128];
        std::snprintf(name, sizeof name, parts, i);
        return Fixture(name);
    }
};
const Tone kTones[] = {
    {"Mp3", "mp3/tone-440hz-3s-part%d-of-3.mp3", kRate, {44707, 89513}, 132300, 1152e3 / kRate},
    // The media framework takes the next file once it has read the one playing, about a second
    // before its end: parts of two seconds leave the window time to queue the next.
    {"Wave", "media/tone-440hz-5s-part%d-of-3.wav", 22050, {44117, 88289}, 110250, 50},
};

class GaplessTest : public E2eSuite</*tray*/ false, /*sound*/ true> {};
class GaplessToneTest : public GaplessTest, public ::testing::WithParamInterface<Tone> {};

// The file URLs the player's properties announced as the current track, in order, repeats
// left out (the track list's own signals are passed over).
std::vector<std::string> AnnouncedUrls(const std::string& monitor) {
    std::vector<std::string> urls;
    const std::string key = "string \"xesam:url\"";
    size_t next = 0;
    for (size_t at = monitor.find("signal "); at != std::string::npos; at = next) {
        next = monitor.find("\nsignal ", at + 1);
        const std::string message =
            monitor.substr(at, next == std::string::npos ? next : next - at);
        if (message.find("member=PropertiesChanged") == std::string::npos ||
            message.find("\"org.mpris.MediaPlayer2.Player\"") == std::string::npos)
            continue;
        const size_t url = message.find(key);
        if (url == std::string::npos)
            continue;
        const size_t open = message.find("string \"", url + key.size());
        if (open == std::string::npos)
            continue;
        const size_t from = open + 8, to = message.find('"', from);
        const std::string text = message.substr(from, to - from);
        if (urls.empty() || urls.back() != text)
            urls.push_back(text);
    }
    return urls;
}

// The three parts, then an MP3 track that starts with two seconds of silence (it joins MP3
// parts, and starts when wave parts end):
// the recording holds the tone alone, then silence. Media control announces each part once
// it is heard, with its own row's id, and the position counts within the track heard.
TEST_P(GaplessToneTest, ThreePartsOfOneToneNamedOnTheCommandLineAreHeardAsTheToneWhole) {
    const Tone& t = GetParam();
    const auto Part = [&t](int i) { return t.Part(i); };
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    const std::string quiet = Fixture("mp3/vbr-no-header-2s-silence-30s-tone-44100.mp3");
    std::vector<double> heard;
    long long position = -1;
    std::string monitor, trackId;
    {
        SessionBus::Signals announced(bus);
        Player p(X(), kSequential);
        SoundRig::Recording rec(*s_rig, kSinkRate);
        const auto start = std::chrono::steady_clock::now();
        StartOn(p, bus, {Part(1), Part(2), Part(3), quiet});
        // Into the silence of the fourth track.
        ASSERT_TRUE(
            WaitUntil([&] { return Ctl(bus, "metadata xesam:url") == "file://" + quiet; }, 10000))
            << Ctl(bus, "metadata");
        Sleep(800);
        heard = testsupport::Channel(rec.Stop(), 0);
        const std::string v = Ctl(bus, "position"); // seconds, as a decimal
        const double since =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        position = std::llround(std::atof(v.c_str()) * 1e6);
        trackId = Ctl(bus, "metadata mpris:trackid");
        monitor = announced.Text();
        // The position is the fourth track's, not the stream's since the first.
        EXPECT_LT(double(position) * 1e-6, since - 2.0) << v;
        EXPECT_TRUE(p.Running());
    }
    EXPECT_EQ(trackId, "'/org/melodeck/track/4'");
    std::vector<std::string> urls = AnnouncedUrls(monitor);
    if (!urls.empty() && urls.front() == "file://" + Part(1))
        urls.erase(urls.begin()); // announced before the monitor listened, or not
    EXPECT_EQ(urls, (std::vector<std::string>{"file://" + Part(2), "file://" + Part(3),
                                              "file://" + quiet}));

    // The tone as the three files decode, at the sink's rate: a sine of 440 Hz.
    std::vector<double> tone(size_t(t.samples));
    for (long i = 0; i < t.samples; ++i)
        tone[size_t(i)] = std::sin(2 * M_PI * 440.0 * double(i) / t.rate);
    const std::vector<double> want = testsupport::Resample(tone, t.rate, kSinkRate);

    const double thr = 0.2 * testsupport::Peak(heard);
    const long first = testsupport::FirstAbove(heard, thr);
    ASSERT_GE(first, 0) << "nothing heard";
    // The tone's last sample: the last loud one before a tenth of a second of silence.
    long last = first;
    for (long i = first; i < long(heard.size()) && i - last < kSinkRate / 10; ++i)
        if (std::fabs(heard[size_t(i)]) > thr)
            last = i;
    const long frame = long(t.slackMs * kSinkRate / 1000);
    const long wantLength = t.samples * kSinkRate / t.rate;
    std::printf("heard %ld samples at %d Hz, the tone %ld\n", last - first, kSinkRate, wantLength);
    EXPECT_NEAR(double(last - first), double(wantLength), double(frame));

    // Where the tone lies in the recording, from 50 ms at a tenth of a second in.
    const long len = kSinkRate / 50;
    const long at0 = kSinkRate / 10;
    double corr = 0;
    const long o0 = testsupport::Locate(heard, want, at0, len, first + at0, kSinkRate / 50, &corr);
    ASSERT_GE(o0, 0);
    ASSERT_GT(corr, 0.95);
    const long shift = o0 - at0;
    const double level =
        testsupport::Rms(heard, size_t(first + kSinkRate / 10), size_t(kSinkRate / 2));
    // At each join the phase goes on, and no 5 ms near it falls far below the tone's level.
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE("join " + std::to_string(j + 1));
        const testsupport::Join join =
            testsupport::MeasureJoin(heard, want, t.cuts[j] * kSinkRate / t.rate, shift, kSinkRate);
        ASSERT_TRUE(join.found);
        std::printf("join %d: %ld samples (at %d Hz) off the tone before it (correlation %.4f / "
                    "%.4f); quietest 5 ms %.0f of %.0f RMS\n",
                    j + 1, join.gap, kSinkRate, join.corrBefore, join.corrAfter, join.quietest,
                    level);
        EXPECT_GT(std::min(join.corrBefore, join.corrAfter), 0.95);
        EXPECT_LE(std::labs(join.gap), 3) << "the phase jumps at the join";
        EXPECT_GT(join.quietest, 0.5 * level) << "a stretch of silence was heard";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, GaplessToneTest, ::testing::ValuesIn(kTones),
                         [](const ::testing::TestParamInfo<Tone>& info) {
                             return std::string(info.param.name);
                         });

// The tone heard in a recording's left channel, 100 ms at a time: 440, 1000 or 0 for
// anything else.
std::vector<int> TonesHeard(const std::vector<double>& left) {
    std::vector<int> tones;
    for (size_t at = 0; at + kSinkRate / 10 <= left.size(); at += kSinkRate / 10) {
        const std::vector<double> w(left.begin() + long(at),
                                    left.begin() + long(at + kSinkRate / 10));
        int tone = 0;
        if (testsupport::Rms(w) > 300) {
            const double f = testsupport::DominantFrequency(w, kSinkRate);
            for (int t : {440, 1000})
                if (std::fabs(f - t) <= 0.03 * t)
                    tone = t;
        }
        tones.push_back(tone);
    }
    return tones;
}

// A change of the play order while a track plays forgets the track queued after it: in
// repeat one the 440 Hz track follows itself, and the 1000 Hz track queued in sequence is
// never heard.
TEST_F(GaplessTest, AChangeOfThePlayOrderCancelsTheTrackQueued) {
    constexpr int kMenuX = 3 + 14, kMenuY = 3 + 8;
    // Three times the 3 s tone in one file: it plays long after the order has changed.
    testsupport::TempFolder dir;
    const std::string tone = testsupport::ReadFile(Fixture("mp3/stereo-44100-128k.mp3"));
    testsupport::WriteFile(dir / "440.mp3", tone + tone + tone);
    Player p(X(), kSequential);
    SoundRig::Recording rec(*s_rig, kSinkRate);
    ASSERT_TRUE(p.Start({dir / "440.mp3", Fixture("mp3/mono-44100-64k.mp3")}));
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    Sleep(600);
    // Repeat one through the menu.
    p.Click(kMenuX, kMenuY);
    Sleep(400);
    X().Xdotool("key m s");
    Sleep(10500);
    const std::vector<int> tones = TonesHeard(testsupport::Channel(rec.Stop(), 0));
    const long at440 = std::count(tones.begin(), tones.end(), 440);
    EXPECT_GT(at440, 95) << "the track did not go on";
    EXPECT_EQ(std::count(tones.begin(), tones.end(), 1000), 0) << "the track queued was heard";
    p.Click(315 + 21, 3 + 8);
    EXPECT_EQ(p.WaitForExit(5000), 0);
    EXPECT_NE(p.ConfigText().find("PlayMode:0"), std::string::npos) << p.ConfigText();
}

} // namespace
