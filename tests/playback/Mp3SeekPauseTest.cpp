// CMp3Player started at a sample and paused, heard through the private sound rig: the files
// hold a tone that changes every second (400, 600, 800, 1000, 1200 Hz), so what is heard
// tells where the stream is.
#include "engine/FrameIndexCache.h"
#include "engine/Mp3Player.h"

#include "Pcm.h"
#include "SoundRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using testsupport::SoundRig;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSinkRate = 48000;
constexpr double kTones[] = {400, 600, 800, 1000, 1200};
// An MPEG frame (1152 samples at 44.1 kHz, 576 at 22.05 kHz) in the sink's samples.
constexpr long kFrame = kSinkRate * 1152 / 44100;

std::string Fixture(const std::string& name) {
    return std::string(MELODECK_FIXTURES) + "/mp3/" + name;
}

// The decoder's whole output, left channel, at the sink's rate.
std::vector<double> DecodeLeft(const std::string& path, int* rate) {
    CMp3Decoder d;
    d.Open(path.c_str());
    *rate = int(d.SampleRate());
    std::vector<int16_t> pcm;
    std::vector<char> block(4096);
    while (d.m_bOpen.load() == 1 && d.m_bEndOfStream.load() == 0) {
        const unsigned got = d.FillBuffer(block.data(), unsigned(block.size()));
        const auto* s = reinterpret_cast<const int16_t*>(block.data());
        pcm.insert(pcm.end(), s, s + got / 2);
    }
    return testsupport::Resample(testsupport::Channel(pcm, 0), *rate, kSinkRate);
}

// Whether the half frame at `at` is the tone `hz` at no less than half the level `rms`:
// nearly all its energy is at that frequency (another tone of the file, 200 Hz away, leaves
// little there over a half frame; noise leaves less).
bool IsTone(const std::vector<double>& x, long at, double hz, double rms) {
    const long len = kFrame / 2;
    if (at < 0 || at + len > long(x.size()))
        return false;
    const double w = 2 * M_PI * hz / kSinkRate;
    double s = 0, c = 0, e = 0;
    for (long i = 0; i < len; ++i) {
        const double v = x[size_t(at + i)];
        s += v * std::sin(w * double(i));
        c += v * std::cos(w * double(i));
        e += v * v;
    }
    return std::sqrt(e / double(len)) > rms / 2 && 2 * (s * s + c * c) / (double(len) * e) > 0.8;
}

// From `at` on, in steps of a quarter of a frame, the first half frame that is not the tone
// (another tone, noise, or silence): where the tone ends.
long ToneEnd(const std::vector<double>& x, long at, double hz, double rms) {
    while (IsTone(x, at, hz, rms))
        at += kFrame / 4;
    return at;
}

// Sample frames of the sink in 1 ms pieces louder than `threshold` RMS.
long LoudSamples(const std::vector<double>& x, double threshold) {
    const size_t piece = kSinkRate / 1000;
    long n = 0;
    for (size_t i = 0; i + piece <= x.size(); i += piece)
        n += testsupport::Rms(x, i, piece) > threshold ? long(piece) : 0;
    return n;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct StartCase {
    const char* file;
    bool index; // given the finished frame index of the background cache
    bool exact; // the start is found exactly (an index, or a constant bit rate)
};

class Mp3PlayerStart : public ::testing::TestWithParam<StartCase> {
  protected:
    void SetUp() override {
        rig = SoundRig::Get();
        ASSERT_NE(rig, nullptr) << "no private sound server";
    }
    SoundRig* rig = nullptr;
};

} // namespace

// A player started inside a second is heard from that second's tone at once, with no run of
// silence or noise at its start; the tone lasts as long as it does in the file from there,
// within one frame where the start is found exactly.
TEST_P(Mp3PlayerStart, FirstToneHeardIsTheAskedSecondsWithoutAGap) {
    const StartCase& c = GetParam();
    const std::string path = Fixture(c.file);
    int rate = 0;
    const std::vector<double> ref = DecodeLeft(path, &rate);
    ASSERT_GT(rate, 0);
    std::shared_ptr<const CFrameIndex> index;
    if (c.index) {
        CFrameIndexCache cache;
        cache.Request(path);
        index = cache.Wait(path);
        ASSERT_NE(index, nullptr);
    }
    for (double seconds : {1.1, 2.5, 4.1}) {
        SCOPED_TRACE("start at " + std::to_string(seconds) + " s");
        const uint64_t start = uint64_t(seconds * rate);
        const double hz = kTones[int(seconds)];
        SoundRig::Recording rec(*rig, kSinkRate);
        {
            CMp3Player player(path.c_str(), start, index);
            ASSERT_EQ(player.LastError(), 0);
            EXPECT_EQ(player.m_pDecoder->m_nElapsed.load(), int(seconds));
            const auto until = Clock::now() + std::chrono::milliseconds(1300);
            while (Clock::now() < until && player.m_bEndOfStream.load() == 0)
                SleepMs(10);
            player.Stop();
        }
        SleepMs(50);
        const std::vector<double> heard = testsupport::Channel(rec.Stop(), 0);

        const long refAt = long(double(start) * kSinkRate / rate);
        ASSERT_TRUE(IsTone(ref, refAt, hz, 3000)) << "the file holds no such tone there";
        const double rms = testsupport::Rms(ref, size_t(refAt), kFrame);
        const long first = testsupport::FirstAbove(heard, rms / 2);
        ASSERT_GE(first, 0) << "nothing heard";
        // The first half frame heard is the tone, and every half frame after it until the
        // tone changes in the file: a run of silence or noise of three quarters of a frame
        // or more would show as a half frame that is not the tone before the tone's end.
        EXPECT_TRUE(IsTone(heard, first, hz, rms)) << "first sound heard is not " << hz << " Hz";
        const long heardEnd = ToneEnd(heard, first, hz, rms);
        const long refEnd = ToneEnd(ref, refAt, hz, rms);
        const long error = (heardEnd - first) - (refEnd - refAt);
        std::printf("[ measure  ] %s from %.1f s: tone heard %+ld sink samples (%+.0f file "
                    "samples) against the file\n",
                    c.file, seconds, error, double(error) * rate / kSinkRate);
        if (c.exact)
            EXPECT_LE(std::labs(error), kFrame) << "landed more than a frame off";
        else
            EXPECT_GT(heardEnd - first, (refEnd - refAt) / 2) << "landed far off";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp3PlayerStart,
    ::testing::Values(StartCase{"steps-1s-tones-5s-cbr64-44100.mp3", false, true},
                      StartCase{"steps-1s-tones-5s-cbr32-22050-mpeg2.mp3", false, true},
                      StartCase{"steps-1s-tones-5s-vbr-xing-44100.mp3", false, false},
                      StartCase{"steps-1s-tones-5s-vbr-no-header-44100.mp3", true, true}),
    [](const ::testing::TestParamInfo<StartCase>& info) {
        std::string n = info.param.file;
        n = n.substr(0, n.size() - 4);
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// Started past the end (a seek beyond the last sample), the track is heard as nothing and
// ends as its end does.
TEST(Mp3PlayerStartPastTheEnd, EndsWithoutASound) {
    SoundRig* rig = SoundRig::Get();
    ASSERT_NE(rig, nullptr) << "no private sound server";
    const std::string path = Fixture("steps-1s-tones-5s-vbr-xing-44100.mp3");
    SoundRig::Recording rec(*rig, kSinkRate);
    {
        CMp3Player player(path.c_str(), 6 * 44100);
        ASSERT_EQ(player.LastError(), 0);
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until && player.m_bEndOfStream.load() == 0)
            SleepMs(10);
        EXPECT_EQ(player.m_bEndOfStream.load(), 1);
        player.Stop();
    }
    const std::vector<double> heard = testsupport::Channel(rec.Stop(), 0);
    EXPECT_LT(testsupport::FirstAbove(heard, 100), 0) << "something was heard";
}

// Paused, the sink goes silent and the decoder holds still; resumed, the tone that was
// playing goes on, and the whole file is heard: as much sound as the file holds, within one
// block (nothing dropped or played twice at the pause).
TEST(Mp3PlayerPause, SilentWhilePausedAndResumesAtTheSameSample) {
    SoundRig* rig = SoundRig::Get();
    ASSERT_NE(rig, nullptr) << "no private sound server";
    const std::string path = Fixture("steps-1s-tones-5s-cbr64-44100.mp3");
    int rate = 0;
    const std::vector<double> ref = DecodeLeft(path, &rate);
    const double threshold = 0.25 * testsupport::Rms(ref);

    SoundRig::Recording rec(*rig, kSinkRate);
    {
        CMp3Player player(path.c_str());
        ASSERT_EQ(player.LastError(), 0);
        SleepMs(1500);
        ASSERT_TRUE(player.Pause(true));
        EXPECT_TRUE(player.Paused());
        SleepMs(100);
        const int elapsed = player.m_pDecoder->m_nElapsed.load();
        const int frames = player.m_pDecoder->Frames();
        SleepMs(500);
        EXPECT_EQ(player.m_pDecoder->m_nElapsed.load(), elapsed);
        EXPECT_EQ(player.m_pDecoder->Frames(), frames) << "decoding went on while paused";
        EXPECT_EQ(player.m_bEndOfStream.load(), 0);
        ASSERT_TRUE(player.Pause(false));
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until && player.m_bEndOfStream.load() == 0)
            SleepMs(10);
        EXPECT_EQ(player.m_bEndOfStream.load(), 1);
        player.Stop();
    }
    SleepMs(50);
    const std::vector<double> heard = testsupport::Channel(rec.Stop(), 0);

    // The longest quiet stretch between the first and the last sound is the pause.
    const long piece = kSinkRate / 1000;
    long first = -1, quietFrom = -1, gapFrom = -1, gapTo = -1;
    for (long i = 0; i + piece <= long(heard.size()); i += piece) {
        if (testsupport::Rms(heard, size_t(i), size_t(piece)) <= threshold) {
            if (quietFrom < 0)
                quietFrom = i;
            continue;
        }
        if (first >= 0 && quietFrom >= 0 && i - quietFrom > gapTo - gapFrom) {
            gapFrom = quietFrom;
            gapTo = i;
        }
        if (first < 0)
            first = i;
        quietFrom = -1;
    }
    ASSERT_GE(first, 0) << "nothing heard";
    ASSERT_GT(gapTo - gapFrom, kSinkRate / 5) << "no silence while paused";
    std::printf("[ measure  ] silence while paused: %.3f s\n", double(gapTo - gapFrom) / kSinkRate);
    // The same tone on both sides of the pause.
    const std::vector<double> before(heard.begin() + gapFrom - kFrame, heard.begin() + gapFrom);
    const std::vector<double> after(heard.begin() + gapTo, heard.begin() + gapTo + kFrame);
    EXPECT_NEAR(testsupport::DominantFrequency(before, kSinkRate),
                testsupport::DominantFrequency(after, kSinkRate), 20);
    const long block = kSinkRate / 15;
    const long heardLoud = LoudSamples(heard, threshold), fileLoud = LoudSamples(ref, threshold);
    std::printf("[ measure  ] sound heard %ld samples, in the file %ld\n", heardLoud, fileLoud);
    EXPECT_NEAR(double(heardLoud), double(fileLoud), double(block));
}
