// The wave output device against a real PulseAudio server with a null sink: what is written
// is what the sink plays, at the true speed and pitch, scaled by the volume.
#include "platform/audio/WaveDevice.h"

#include "DoneLog.h"
#include "Pcm.h"
#include "SoundRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using platform::WaveBuffer;
using platform::WaveDevice;
using platform::WaveFormat;
using testsupport::DoneLog;
using testsupport::SoundRig;

namespace {

constexpr int kSinkRate = 48000;

// Interleaved 16-bit sines: frequency f[c] in channel c.
std::vector<int16_t> Tone(int rate, int channels, double seconds, const double* f, double amp) {
    size_t frames = size_t(rate * seconds);
    std::vector<int16_t> pcm(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[i * channels + c] =
                int16_t(std::lround(amp * std::sin(2 * M_PI * f[c] * i / rate)));
    return pcm;
}

// Splits pcm into blocks of a fifteenth of a second, writes them all, waits until every one
// is done, and returns the buffers in the order written.
std::vector<WaveBuffer> PlayBlocks(WaveDevice& dev, DoneLog& log, const std::vector<int16_t>& pcm,
                                   int rate, int channels) {
    size_t block = size_t(rate / 15) * channels;
    std::vector<WaveBuffer> bufs;
    for (size_t at = 0; at < pcm.size(); at += block) {
        WaveBuffer b;
        b.data = reinterpret_cast<const char*>(pcm.data() + at);
        b.length = uint32_t(std::min(block, pcm.size() - at) * 2);
        bufs.push_back(b);
    }
    for (auto& b : bufs)
        EXPECT_TRUE(dev.Write(&b));
    double seconds = double(pcm.size() / channels) / rate;
    EXPECT_TRUE(log.WaitFor(bufs.size(), std::chrono::milliseconds(int(seconds * 1000) + 3000)));
    return bufs;
}

class WaveDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig = SoundRig::Get();
        ASSERT_NE(rig, nullptr) << "no private sound server";
    }
    SoundRig* rig = nullptr;
};

struct FormatCase {
    int rate;
    int channels;
};

class WaveDeviceFormatTest : public WaveDeviceTest,
                             public ::testing::WithParamInterface<FormatCase> {};

// Every MPEG rate, mono and stereo: each block is done once, in order, and the sink hears the
// written PCM at its true pitch and shape (aligned by cross-correlation after resampling to the
// sink's rate).
TEST_P(WaveDeviceFormatTest, PlaysWhatIsWrittenInOrder) {
    const FormatCase fc = GetParam();
    const double freqs[2] = {440.0, 660.0};
    auto pcm = Tone(fc.rate, fc.channels, 0.8, freqs, 12000);
    const auto original = pcm;

    DoneLog log;
    auto dev = WaveDevice::Open({fc.channels, fc.rate, 16}, DoneLog::Callback, &log);
    ASSERT_NE(dev, nullptr);
    SoundRig::Recording rec(*rig, kSinkRate);
    auto bufs = PlayBlocks(*dev, log, pcm, fc.rate, fc.channels);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto heard = rec.Stop();
    dev.reset();

    ASSERT_EQ(log.done.size(), bufs.size());
    for (size_t i = 0; i < bufs.size(); ++i)
        EXPECT_EQ(log.done[i], &bufs[i]) << "done out of order at " << i;
    EXPECT_EQ(pcm, original) << "the device changed the caller's samples";

    for (int c = 0; c < 2; ++c) {
        auto ch = testsupport::Channel(heard, c);
        double expectF = freqs[fc.channels == 2 ? c : 0];
        long first = testsupport::FirstAbove(ch, 1000);
        ASSERT_GE(first, 0) << "channel " << c << " silent";
        std::vector<double> played(pcm.size() / fc.channels);
        for (size_t i = 0; i < played.size(); ++i)
            played[i] = pcm[i * fc.channels + (fc.channels == 2 ? c : 0)];
        auto expect = testsupport::Resample(played, fc.rate, kSinkRate);
        // Compare 0.5 s from the middle of the tone.
        std::vector<double> needle(expect.begin() + kSinkRate / 10,
                                   expect.begin() + kSinkRate / 10 + kSinkRate / 2);
        // The needle starts a tenth of a second into the tone, which starts near `first`.
        std::vector<double> hay(ch.begin() + std::max<long>(0, first - kSinkRate / 20), ch.end());
        double corr = 0;
        long off = testsupport::BestOffset(hay, needle, kSinkRate / 5, &corr);
        ASSERT_GE(off, 0);
        off += std::max<long>(0, first - kSinkRate / 20);
        EXPECT_GT(corr, 0.98) << "channel " << c << " at offset " << off;
        EXPECT_NEAR(testsupport::DominantFrequency(needle, kSinkRate), expectF, 2.0);
        std::vector<double> heardPart(ch.begin() + off, ch.begin() + off + long(needle.size()));
        EXPECT_NEAR(testsupport::DominantFrequency(heardPart, kSinkRate), expectF, 2.0)
            << "pitch or speed changed on channel " << c;
        EXPECT_NEAR(testsupport::Rms(heardPart) / testsupport::Rms(needle), 1.0, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, WaveDeviceFormatTest,
                         ::testing::Values(FormatCase{44100, 2}, FormatCase{48000, 2},
                                           FormatCase{32000, 2}, FormatCase{22050, 2},
                                           FormatCase{8000, 2}, FormatCase{11025, 1},
                                           FormatCase{24000, 1}),
                         [](const ::testing::TestParamInfo<FormatCase>& i) {
                             return std::to_string(i.param.rate) + "Hz" +
                                    (i.param.channels == 2 ? "Stereo" : "Mono");
                         });

// Volume: low word left, high word right, applied to a copy on the way to the server.
TEST_F(WaveDeviceTest, VolumeScalesEachChannelOfACopy) {
    const int rate = 44100;
    const double freqs[2] = {440.0, 440.0};
    auto pcm = Tone(rate, 2, 0.6, freqs, 16000);
    const auto original = pcm;

    struct Case {
        uint32_t volume;
        double left, right;
    } cases[] = {{0xFFFFFFFFu, 1.0, 1.0}, {0x4000FFFFu, 1.0, 0.25}, {0xFFFF8000u, 0.5, 1.0}};
    for (const Case& k : cases) {
        DoneLog log;
        auto dev = WaveDevice::Open({2, rate, 16}, DoneLog::Callback, &log);
        ASSERT_NE(dev, nullptr);
        ASSERT_TRUE(dev->SetVolume(k.volume));
        uint32_t got = 0;
        ASSERT_TRUE(dev->GetVolume(&got));
        EXPECT_EQ(got, k.volume);

        SoundRig::Recording rec(*rig, kSinkRate);
        PlayBlocks(*dev, log, pcm, rate, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        auto heard = rec.Stop();
        EXPECT_EQ(pcm, original);

        double want[2] = {k.left, k.right};
        for (int c = 0; c < 2; ++c) {
            auto ch = testsupport::Channel(heard, c);
            long first = testsupport::FirstAbove(ch, 300);
            ASSERT_GE(first, 0);
            // Skip the onset, measure 0.3 s of the steady tone.
            double rms = testsupport::Rms(ch, size_t(first) + kSinkRate / 10, kSinkRate * 3 / 10);
            EXPECT_NEAR(rms / (16000 / std::sqrt(2.0)), want[c], 0.03)
                << "volume " << std::hex << k.volume << " channel " << c;
        }
    }
}

// Each done call says when its block's end is heard: a block's length after the one before,
// never later than the call by more than the allowed earliness, and not long before it.
TEST_F(WaveDeviceTest, EachDoneSaysWhenItsBlockEndIsHeard) {
    const int rate = 44100;
    const double freqs[2] = {440.0, 440.0};
    auto pcm = Tone(rate, 2, 1.0, freqs, 8000);
    DoneLog log;
    auto dev = WaveDevice::Open({2, rate, 16}, DoneLog::Callback, &log);
    ASSERT_NE(dev, nullptr);
    auto bufs = PlayBlocks(*dev, log, pcm, rate, 2);
    ASSERT_EQ(log.done.size(), bufs.size());
    const double blockNs = double(rate / 15) * 1e9 / rate;
    for (size_t i = 0; i < log.done.size(); ++i) {
        const int64_t ahead = log.done[i]->heardEndNs - log.doneNs[i];
        EXPECT_LE(ahead, platform::kDoneEarlyNs + 1'000'000) << "block " << i << " told too early";
        EXPECT_GE(ahead, -40'000'000) << "block " << i << " ended long before it was told";
        // The last block is shorter; the first ones start the clock.
        if (i >= 2 && i + 1 < log.done.size()) {
            EXPECT_NEAR(double(log.done[i]->heardEndNs - log.done[i - 1]->heardEndNs), blockNs, 5e6)
                << "block " << i;
        }
    }
}

// A short last block (less than the server's prebuffer) is still played and handed back.
TEST_F(WaveDeviceTest, ShortSingleBlockIsPlayedAndDone) {
    const double freqs[2] = {1000.0, 1000.0};
    auto pcm = Tone(44100, 2, 0.02, freqs, 12000);
    DoneLog log;
    auto dev = WaveDevice::Open({2, 44100, 16}, DoneLog::Callback, &log);
    ASSERT_NE(dev, nullptr);
    SoundRig::Recording rec(*rig, kSinkRate);
    WaveBuffer b;
    b.data = reinterpret_cast<const char*>(pcm.data());
    b.length = uint32_t(pcm.size() * 2);
    ASSERT_TRUE(dev->Write(&b));
    ASSERT_TRUE(log.WaitFor(1, std::chrono::seconds(3)));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto heard = testsupport::Channel(rec.Stop(), 0);
    EXPECT_EQ(log.done.at(0), &b);
    EXPECT_GE(testsupport::FirstAbove(heard, 1000), 0) << "the short block was not heard";
}

// Closing with blocks still queued drops them: no done call after the device is gone.
TEST_F(WaveDeviceTest, CloseDropsQueuedBlocksWithoutDoneCalls) {
    const double freqs[2] = {440.0, 440.0};
    auto pcm = Tone(44100, 2, 2.0, freqs, 8000);
    DoneLog log;
    auto dev = WaveDevice::Open({2, 44100, 16}, DoneLog::Callback, &log);
    ASSERT_NE(dev, nullptr);
    WaveBuffer b;
    b.data = reinterpret_cast<const char*>(pcm.data());
    b.length = uint32_t(pcm.size() * 2);
    ASSERT_TRUE(dev->Write(&b));
    dev.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> lock(log.m);
    EXPECT_TRUE(log.done.empty());
}

TEST_F(WaveDeviceTest, RefusesFormatsItCannotPlay) {
    DoneLog log;
    const WaveFormat bad[] = {{3, 44100, 16}, {0, 44100, 16}, {2, 44100, 8},
                              {2, 96000, 16}, {2, 4000, 16},  {2, 44100, 24}};
    for (const auto& f : bad)
        EXPECT_EQ(WaveDevice::Open(f, DoneLog::Callback, &log), nullptr)
            << f.channels << " ch " << f.sampleRate << " Hz " << f.bitsPerSample << " bits";
    EXPECT_EQ(WaveDevice::Open({2, 44100, 16}, nullptr, &log), nullptr);
}

} // namespace
