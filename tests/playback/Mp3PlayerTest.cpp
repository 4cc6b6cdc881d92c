// CMp3Player through a real PulseAudio server with a null sink: what the sink plays is the
// decoder's own PCM at its true speed and pitch; volume, stopping, the end of a stream, the
// band values, and the silent failure of a file that cannot be opened.
#include "engine/Mp3Player.h"

#include "Pcm.h"
#include "Process.h"
#include "SoundRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using testsupport::SoundRig;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSinkRate = 48000;

std::string Fixture(const std::string& name) {
    return std::string(MELODECK_FIXTURES) + "/" + name;
}

struct Decoded {
    std::vector<int16_t> pcm; // interleaved stereo
    int rate = 0;
    int endBlock = -1; // the fill, in the player's block size, that showed the end of stream
};

// The decoder's own PCM (up to `maxSeconds`), taken in blocks as the player takes it.
Decoded DecodeAll(const std::string& path, double maxSeconds = 30) {
    Decoded d;
    CMp3Decoder dec;
    dec.Open(path.c_str());
    if (dec.m_bOpen.load() != 1)
        return d;
    d.rate = int(dec.m_Frame.header.samplerate);
    std::vector<char> block(4 * size_t(d.rate / 15));
    for (int i = 0;
         dec.m_bEndOfStream.load() == 0 && d.pcm.size() / 2 < size_t(maxSeconds * d.rate); ++i) {
        dec.FillBuffer(block.data(), unsigned(block.size()));
        const auto* s = reinterpret_cast<const int16_t*>(block.data());
        d.pcm.insert(d.pcm.end(), s, s + block.size() / 2);
        if (dec.m_bEndOfStream.load() == 1)
            d.endBlock = i;
    }
    return d;
}

using testsupport::ThreadCount;

using testsupport::LastAbove;
using testsupport::Locate;
using testsupport::Peak;

class Mp3PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig = SoundRig::Get();
        ASSERT_NE(rig, nullptr) << "no private sound server";
    }
    SoundRig* rig = nullptr;
};

class Mp3PlayerFileTest : public Mp3PlayerTest,
                          public ::testing::WithParamInterface<const char*> {};

// Plays up to 2.5 s of the file, records the sink and finds two stretches of the decoder's
// PCM in the recording: both found with high correlation, at the same level and pitch, and
// as far apart as in the file (true speed).
TEST_P(Mp3PlayerFileTest, SinkPlaysTheDecodersPcmAtTrueSpeedAndPitch) {
    const std::string path = Fixture(std::string("mp3/") + GetParam());
    Decoded ref = DecodeAll(path, 2.5);
    ASSERT_GT(ref.rate, 0) << path;
    const double seconds = double(ref.pcm.size() / 2) / ref.rate;
    ASSERT_GT(seconds, 1.0) << "fixture too short for this test";

    SoundRig::Recording rec(*rig, kSinkRate);
    {
        CMp3Player player(path.c_str());
        ASSERT_EQ(player.LastError(), 0);
        const auto until = Clock::now() + std::chrono::duration<double>(std::min(seconds, 2.5));
        while (Clock::now() < until && player.m_bEndOfStream.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        player.Stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto heard = rec.Stop();

    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        auto want = testsupport::Resample(testsupport::Channel(ref.pcm, c), ref.rate, kSinkRate);
        auto got = testsupport::Channel(heard, c);
        const double thr = 0.2 * Peak(want);
        long wantFirst = testsupport::FirstAbove(want, thr);
        long gotFirst = testsupport::FirstAbove(got, thr);
        ASSERT_GE(wantFirst, 0);
        ASSERT_GE(gotFirst, 0) << "nothing heard";

        const long len = kSinkRate / 5;
        const long a = wantFirst + kSinkRate / 5;
        const long b =
            std::min<long>(long(want.size()) - len - kSinkRate / 10, wantFirst + kSinkRate * 6 / 5);
        ASSERT_GT(b - a, kSinkRate / 2);
        double ca = 0, cb = 0;
        long offA = Locate(got, want, a, len, gotFirst + (a - wantFirst), kSinkRate / 10, &ca);
        // A tone correlates with itself every period, so B is looked for within a fraction of a
        // period of where true speed puts it; a wrong speed loses the correlation there.
        long offB = Locate(got, want, b, len, offA + (b - a), 20, &cb);
        ASSERT_GE(offA, 0);
        ASSERT_GE(offB, 0);
        EXPECT_GT(ca, 0.95);
        EXPECT_GT(cb, 0.95);

        std::vector<double> wantPart(want.begin() + a, want.begin() + b + len);
        std::vector<double> gotPart(got.begin() + offA, got.begin() + offA + (b + len - a));
        double fw = testsupport::DominantFrequency(wantPart, kSinkRate);
        EXPECT_NEAR(testsupport::DominantFrequency(gotPart, kSinkRate), fw, 0.002 * fw + 1);
        EXPECT_NEAR(testsupport::Rms(gotPart) / testsupport::Rms(wantPart), 1.0, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3PlayerFileTest,
                         ::testing::Values("stereo-44100-128k.mp3", "mono-44100-64k.mp3",
                                           "stereo-48000-128k.mp3", "mono-22050-32k-mpeg2.mp3",
                                           "mono-8000-16k-mpeg25.mp3"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             n = n.substr(0, n.find('.'));
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// SetVolume(65535) reads back as 65535; half the volume is heard at half the level.
TEST_F(Mp3PlayerTest, VolumeIsHeardByTheExpectedFactor) {
    SoundRig::Recording rec(*rig, kSinkRate);
    CMp3Player player(Fixture("playback/tone-3445hz-2s-mono-44100.mp3").c_str());
    ASSERT_NE(player.m_pWaveOut, nullptr);
    ASSERT_EQ(player.m_pWaveOut->SetVolume(65535), 1);
    uint32_t v = 0;
    ASSERT_EQ(player.m_pWaveOut->GetVolume(&v), 1);
    EXPECT_EQ(v, 65535u);
    const auto start = Clock::now();
    std::this_thread::sleep_until(start + std::chrono::milliseconds(800));
    ASSERT_EQ(player.m_pWaveOut->SetVolume(32768), 1);
    ASSERT_EQ(player.m_pWaveOut->GetVolume(&v), 1);
    EXPECT_EQ(v, 32768u);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(2000));
    player.Stop();
    auto heard = testsupport::Channel(rec.Stop(), 0);

    long first = testsupport::FirstAbove(heard, 3000);
    ASSERT_GE(first, 0);
    double full = testsupport::Rms(heard, size_t(first) + kSinkRate / 5, kSinkRate * 2 / 5);
    double half = testsupport::Rms(heard, size_t(first) + kSinkRate * 13 / 10, kSinkRate * 2 / 5);
    EXPECT_GT(full, 5000);
    EXPECT_NEAR(half / full, 32768.0 / 65535.0, 0.03);
}

// Stop 10 ms after construction drops the blocks queued by then (four fifteenths of a
// second of the file's start) instead of playing them out: what is heard is at most the
// start of the file, and far shorter than what was queued. Stop does not wait for them.
TEST_F(Mp3PlayerTest, StopSoonAfterStartDropsWhatWasQueued) {
    const std::string path = Fixture("mp3/stereo-44100-128k.mp3");
    Decoded ref = DecodeAll(path, 1.0);
    ASSERT_EQ(ref.rate, 44100);

    SoundRig::Recording rec(*rig, kSinkRate);
    auto player = std::make_unique<CMp3Player>(path.c_str());
    ASSERT_EQ(player->LastError(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto t0 = Clock::now();
    player->Stop();
    const double stopSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_EQ(player->m_pDecoder, nullptr);
    EXPECT_EQ(player->m_pWaveOut, nullptr);
    player.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto heard = testsupport::Channel(rec.Stop(), 0);

    EXPECT_LT(stopSeconds, 2.0) << "Stop hangs";

    auto want = testsupport::Resample(testsupport::Channel(ref.pcm, 0), 44100, kSinkRate);
    const double thr = 0.2 * Peak(want);
    long first = testsupport::FirstAbove(heard, thr), last = LastAbove(heard, thr);
    if (first < 0)
        return; // dropped before the server played any of it
    const double block = (44100 / 15) / 44100.0;
    long wantFirst = testsupport::FirstAbove(want, thr);
    const double queuedSeconds = 4 * block - double(wantFirst) / kSinkRate;
    const double heardSeconds = double(last - first) / kSinkRate;
    EXPECT_LT(heardSeconds, queuedSeconds / 2) << "the queued blocks were played out";
    double corr = 0;
    long len = std::min<long>(kSinkRate / 50, last - first);
    if (len > kSinkRate / 200) {
        Locate(heard, want, wantFirst, len, first, kSinkRate / 50, &corr);
        EXPECT_GT(corr, 0.9) << "what was heard is not the start of the file";
    }
}

// The end of a stream shows once, when the block that held the file's last frame has been
// played: after the last audible sound, at the time the decoder's PCM says.
TEST_F(Mp3PlayerTest, EndOfStreamIsIndicatedOnceAfterTheLastAudibleBlock) {
    const std::string path = Fixture("playback/tone-1khz-0.6s-stereo-44100.mp3");
    Decoded ref = DecodeAll(path);
    ASSERT_GE(ref.endBlock, 0);
    SoundRig::Recording rec(*rig, kSinkRate);
    CMp3Player player(path.c_str());
    ASSERT_EQ(player.LastError(), 0);
    size_t flagFrame = 0;
    int rises = 0, falls = 0, prev = 0;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until) {
        int now = player.m_bEndOfStream.load();
        if (now && !prev) {
            ++rises;
            flagFrame = rec.Frames();
        }
        falls += !now && prev;
        prev = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    player.Stop();
    auto heard = testsupport::Channel(rec.Stop(), 0);
    EXPECT_EQ(rises, 1);
    EXPECT_EQ(falls, 0);

    auto want = testsupport::Resample(testsupport::Channel(ref.pcm, 0), ref.rate, kSinkRate);
    long first = testsupport::FirstAbove(heard, 2000), last = LastAbove(heard, 2000);
    long wantFirst = testsupport::FirstAbove(want, 2000);
    ASSERT_GE(first, 0) << "the tone was not heard";
    // The recorder lags the sink by its latency (about 20 ms); allow 60 ms.
    const double tol = 0.06;
    EXPECT_GT((double(flagFrame) - double(last)) / kSinkRate, -tol)
        << "end indicated before the sound had been played";
    const double blockSeconds = double(ref.rate / 15) / ref.rate;
    const double expected = (ref.endBlock + 1) * blockSeconds - double(wantFirst) / kSinkRate;
    EXPECT_NEAR((double(flagFrame) - double(first)) / kSinkRate, expected, tol)
        << "not indicated when the block holding the last frame had been played";
}

// Band values change about 15 times a second and peak at the tone's band (bin 10, band 9).
TEST_F(Mp3PlayerTest, BandsFollowThePlayedToneFifteenTimesASecond) {
    CMp3Player player(Fixture("playback/tone-3445hz-2s-mono-44100.mp3").c_str());
    ASSERT_EQ(player.LastError(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int changes = 0, atPeak = 0, snapshots = 0;
    int32_t before[43] = {};
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(1200)) {
        int32_t now[43];
        for (int i = 0; i < 43; ++i)
            now[i] = player.m_pDecoder->m_nBands[i].load();
        if (!std::equal(now, now + 43, before)) {
            ++changes;
            ++snapshots;
            atPeak += std::max_element(now, now + 43) - now == 9 && now[9] > 50;
            std::copy(now, now + 43, before);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    player.Stop();
    const double perSecond = changes / 1.2;
    EXPECT_GE(perSecond, 10);
    EXPECT_LE(perSecond, 17);
    EXPECT_GE(atPeak, snapshots - 1) << "bands do not peak at the tone's band";
}

// Files that hold next to nothing for gigabytes (sparse, made here): decoding through them
// would take minutes. Opening gives up on a stream in which no frame decodes near its
// first sync; a stream that opens is worked through in bounded steps, so Stop still ends
// the feeder at once: it returns within a few seconds (a bound on a hang, not a speed),
// the thread joined and the file closed.
TEST_F(Mp3PlayerTest, StopDoesNotWaitForAFileOfEmptiness) {
    struct Case {
        const char* name;
        std::string head; // then zeros up to 64 GiB
        bool opens;
    };
    const Case cases[] = {
        {"a frame header", std::string("\xFF\xFB\x90\x64", 4), true},
        {"a sync no frame follows", std::string("\xFF\xE0", 2), false},
    };
    char dir[] = "/tmp/md-sparse-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/sparse.mp3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(path, std::ios::binary) << c.head; }
        ASSERT_EQ(truncate(path.c_str(), off_t(64) << 30), 0);
        const int threads = ThreadCount();
        const auto t0 = Clock::now();
        auto player = std::make_unique<CMp3Player>(path.c_str());
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 5.0) << "opening hangs";
        EXPECT_EQ(player->LastError(), c.opens ? 0 : CMp3Player::kErrOpenFile);
        EXPECT_EQ(player->m_pWaveOut != nullptr, c.opens);
        // The frame is played; the feeder is then deep in the emptiness.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const auto t1 = Clock::now();
        player->Stop();
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - t1).count(), 3.0)
            << "Stop waits for the decoder";
        EXPECT_EQ(ThreadCount(), threads) << "the feeder was not joined";
        EXPECT_EQ(testsupport::DescriptorsOpenOn(path), 0) << "the file was left open";
        player.reset();
    }
    std::remove(path.c_str());
    rmdir(dir);
}

// A file that cannot be opened: 0x8000, no device, no thread; Stop only frees the decoder.
TEST_F(Mp3PlayerTest, FileThatCannotBeOpenedStartsNothing) {
    char dir[] = "/tmp/md-player-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    std::ofstream(d + "/empty.mp3").close();
    std::ofstream(d + "/text.mp3") << "this is not an MPEG audio stream, just some text\n";
    const std::string cases[] = {d + "/missing.mp3", d, d + "/empty.mp3", d + "/text.mp3"};
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        const int threads = ThreadCount();
        CMp3Player player(path.c_str());
        EXPECT_EQ(player.m_nError.load(), CMp3Player::kErrOpenFile);
        EXPECT_EQ(player.m_pWaveOut, nullptr);
        EXPECT_NE(player.m_pDecoder, nullptr);
        EXPECT_EQ(ThreadCount(), threads);
        player.Stop();
        EXPECT_EQ(player.m_pDecoder, nullptr);
    }
    std::remove((d + "/empty.mp3").c_str());
    std::remove((d + "/text.mp3").c_str());
    rmdir(dir);
}

} // namespace
