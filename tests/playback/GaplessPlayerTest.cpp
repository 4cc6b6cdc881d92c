// Gapless continuation in CMp3Player through a real PulseAudio server with a null sink: one
// 440 Hz tone cut into three files at samples that are no frame boundaries, played as the
// first file with the other two queued, is heard as the tone whole; the track changes are
// announced in order once their first samples have been played; what cannot join is refused.
#include "engine/Mp3Player.h"

#include "Pcm.h"
#include "SoundRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testsupport::SoundRig;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSinkRate = 48000;
constexpr int kRate = 44100;
const long kCuts[] = {44707, 89513}; // where the tone was cut, in samples of the files
constexpr long kToneSamples = 132300;

std::string Part(int i) {
    return std::string(MELODECK_FIXTURES) + "/mp3/tone-440hz-3s-part" + std::to_string(i) +
           "-of-3.mp3";
}

std::unique_ptr<CMp3Decoder> OpenDecoder(const std::string& path) {
    auto d = std::make_unique<CMp3Decoder>();
    d->Open(path.c_str());
    return d;
}

// The left channel of the three parts decoded one after the other, without padding.
std::vector<double> DecodeParts() {
    std::vector<double> left;
    for (int i = 1; i <= 3; ++i) {
        auto d = OpenDecoder(Part(i));
        if (d->m_bOpen.load() != 1)
            return {};
        char buf[4096];
        while (d->m_bEndOfStream.load() == 0) {
            const unsigned got = d->ReadPcm(buf, sizeof buf, false);
            for (unsigned k = 0; k < got; k += 4) {
                int16_t l;
                std::memcpy(&l, buf + k, sizeof l);
                left.push_back(l);
            }
        }
    }
    return left;
}

using testsupport::LastAbove;
using testsupport::Locate;

class GaplessPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig = SoundRig::Get();
        ASSERT_NE(rig, nullptr) << "no private sound server";
    }
    SoundRig* rig = nullptr;
};

struct Change {
    int track;
    CMp3Decoder* playing;
    uint64_t played;
};

// Part 1 plays, part 2 is queued at once and part 3 as soon as the queue is free again.
// The sink plays the continuous tone: at both joins no stretch of silence and the phase
// continuous within a few samples, and the length of the original within one frame. Each
// join is announced once, in order, with the new decoder heard and its position restarted.
TEST_F(GaplessPlayerTest, ThreePartsOfOneToneAreHeardAsTheToneWhole) {
    const std::vector<double> ref = DecodeParts();
    ASSERT_EQ(long(ref.size()), kToneSamples) << "the parts do not decode to the tone whole";

    std::mutex lock;
    std::vector<Change> changes;
    std::unique_ptr<CMp3Decoder> parts[] = {nullptr, nullptr, OpenDecoder(Part(2)),
                                            OpenDecoder(Part(3))};
    CMp3Decoder* const part2 = parts[2].get();
    CMp3Decoder* const part3 = parts[3].get();
    size_t noticedAt[3] = {}; // frames recorded when the test saw tracks 1 and 2 heard

    SoundRig::Recording rec(*rig, kSinkRate);
    CMp3Player player(Part(1).c_str());
    ASSERT_EQ(player.LastError(), 0);
    player.SetTrackCallback([&](int track) {
        std::lock_guard<std::mutex> g(lock);
        changes.push_back({track, player.PlayingDecoder(), player.PlayedSamples()});
    });
    ASSERT_TRUE(player.QueueNext(std::move(parts[2])));
    EXPECT_FALSE(player.QueueNext(std::move(parts[3]))) << "a second decoder was queued";
    ASSERT_NE(parts[3], nullptr) << "a refused decoder was taken";

    bool queued3 = false;
    int seen = 0;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until && player.m_bEndOfStream.load() == 0) {
        if (!queued3)
            queued3 = player.QueueNext(std::move(parts[3]));
        const int now = player.PlayingTrack();
        if (now > seen) {
            for (int t = seen + 1; t <= now; ++t)
                noticedAt[t] = rec.Frames();
            seen = now;
            player.ReleaseRetired();
            EXPECT_EQ(player.m_pDecoder.get(), player.PlayingDecoder());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(queued3) << "part 3 could not be queued";
    ASSERT_EQ(player.m_bEndOfStream.load(), 1) << "the end was not reached";
    EXPECT_EQ(player.PlayingTrack(), 2);
    EXPECT_EQ(player.PlayingDecoder(), part3);
    EXPECT_EQ(player.PlayedSamples(), uint64_t(kToneSamples - kCuts[1]))
        << "the last track's position is not its length once played";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    player.Stop();
    const auto heard = testsupport::Channel(rec.Stop(), 0);

    {
        std::lock_guard<std::mutex> g(lock);
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].track, 1);
        EXPECT_EQ(changes[0].playing, part2);
        EXPECT_EQ(changes[1].track, 2);
        EXPECT_EQ(changes[1].playing, part3);
        for (const Change& c : changes)
            EXPECT_LE(c.played, uint64_t(kRate / 15)) << "position not restarted at the join";
    }

    const auto want = testsupport::Resample(ref, kRate, kSinkRate);
    const double thr = 0.2 * testsupport::Peak(want);
    const long first = testsupport::FirstAbove(heard, thr), last = LastAbove(heard, thr);
    const long wantFirst = testsupport::FirstAbove(want, thr), wantLast = LastAbove(want, thr);
    ASSERT_GE(first, 0) << "nothing heard";

    // The length of the original within one frame (1152 samples of the files).
    const long frame = 1152L * kSinkRate / kRate;
    std::printf("heard %ld samples at %d Hz, the tone %ld\n", last - first, kSinkRate,
                wantLast - wantFirst);
    EXPECT_NEAR(double(last - first), double(wantLast - wantFirst), double(frame));

    const double level = testsupport::Rms(want, size_t(wantFirst), size_t(wantLast - wantFirst));

    // Where the tone lies in the recording, from its first 50 ms after the onset.
    double corr = 0;
    const long len = kSinkRate / 50;
    const long at0 = wantFirst + kSinkRate / 10;
    const long o0 = Locate(heard, want, at0, len, first + (at0 - wantFirst), kSinkRate / 50, &corr);
    ASSERT_GE(o0, 0);
    ASSERT_GT(corr, 0.95);
    const long shift = o0 - at0;

    // Either side of each join the tone is where the alignment puts it (a jump of phase shows
    // as another offset), and no 5 ms near it falls far below the tone's level.
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE("join " + std::to_string(j + 1));
        const long cut = kCuts[j] * kSinkRate / kRate;
        const testsupport::Join join = testsupport::MeasureJoin(heard, want, cut, shift, kSinkRate);
        ASSERT_TRUE(join.found);
        EXPECT_GT(join.corrBefore, 0.95);
        EXPECT_GT(join.corrAfter, 0.95);
        std::printf("join %d: the tone after it lies %ld samples (at %d Hz) from where the "
                    "tone before it puts it (correlation %.4f / %.4f), quietest 5 ms %.0f of "
                    "%.0f RMS\n",
                    j + 1, join.gap, kSinkRate, join.corrBefore, join.corrAfter, join.quietest,
                    level);
        EXPECT_LE(std::labs(join.gap), 3) << "the phase jumps at the join";
        EXPECT_GT(join.quietest, 0.5 * level) << "a stretch of silence was heard";
        // Announced only once the join had been played (the recorder lags by about 20 ms).
        EXPECT_GT(double(noticedAt[j + 1]) - double(cut + shift), -0.06 * kSinkRate)
            << "announced before it was heard";
    }
}

// What cannot join is refused and left with the caller: nothing, a decoder that is not
// open, another sample rate. A queued decoder taken back is never heard: the stream ends as
// without one, no change is announced, and nothing is queued once the stream has ended.
TEST_F(GaplessPlayerTest, RefusedOrCancelledNextIsNeverHeard) {
    CMp3Player player(Part(1).c_str());
    ASSERT_EQ(player.LastError(), 0);
    std::atomic<int> announced{0};
    player.SetTrackCallback([&announced](int) { ++announced; });

    std::unique_ptr<CMp3Decoder> none;
    EXPECT_FALSE(player.QueueNext(std::move(none)));
    const std::pair<const char*, std::string> refused[] = {
        {"not open", std::string(MELODECK_FIXTURES) + "/mp3/no-such-file.mp3"},
        {"22050 Hz after 44100 Hz",
         std::string(MELODECK_FIXTURES) + "/mp3/steps-1s-tones-5s-cbr32-22050-mpeg2.mp3"},
    };
    for (const auto& [name, path] : refused) {
        SCOPED_TRACE(name);
        auto d = OpenDecoder(path);
        CMp3Decoder* raw = d.get();
        EXPECT_FALSE(player.QueueNext(std::move(d)));
        EXPECT_EQ(d.get(), raw) << "a refused decoder was taken";
    }

    auto next = OpenDecoder(Part(2));
    CMp3Decoder* raw = next.get();
    ASSERT_TRUE(player.QueueNext(std::move(next)));
    auto back = player.CancelNext();
    EXPECT_EQ(back.get(), raw);
    EXPECT_EQ(player.CancelNext(), nullptr);

    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until && player.m_bEndOfStream.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(player.m_bEndOfStream.load(), 1);
    EXPECT_EQ(player.PlayingTrack(), 0);
    EXPECT_EQ(player.PlayingDecoder(), player.m_pDecoder.get());
    EXPECT_EQ(player.PlayedSamples(), uint64_t(kCuts[0]));
    EXPECT_FALSE(player.QueueNext(std::move(back))) << "queued after the stream had ended";
    player.Stop();
    EXPECT_EQ(announced.load(), 0);
}

} // namespace
