// The media graph's gapless hand-over through the rig's null sink: one 440 Hz wave tone cut
// into three files at samples that no block size divides, the first played and each next one
// queued once the one before is heard, is heard as the tone whole; each queued file is announced
// once, when its first sample is heard, and position and duration are then its own. A file
// cancelled, refused or failing is never heard, and the stream ends with the file before it.
// The media engine posts the change and answers for the file heard, which it pauses, seeks
// and silences.
// The silence a join adds is measured for wave and MIDI files.
#include "Audible.h"
#include "Pcm.h"
#include "SoundRig.h"
#include "TempFolder.h"
#include "engine/MediaEngine.h"
#include "engine/MediaPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace mediatest;
using testsupport::SoundRig;

namespace {

const std::string kDir = MELODECK_FIXTURES "/media/";
constexpr int kFileRate = 22050;
const long kCuts[] = {44117, 88289}; // where the tone was cut, in samples of the files
constexpr long kToneSamples = 110250;

std::string Part(int i) {
    return kDir + "tone-440hz-5s-part" + std::to_string(i) + "-of-3.wav";
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// What one graph did while it played a file and the files queued after it.
struct Played {
    struct Change {
        std::string path;
        long frame = -1;                     // frames recorded when it was announced
        double positionBefore = -1;          // the last position read before it
        double position = -1, duration = -1; // read just after it
        double durationBefore = -1;
    };
    bool rendered = false;
    std::vector<Change> changes;
    std::vector<bool> queued; // what each QueueNext answered
    bool ended = false;
    double endPosition = -1, endDuration = -1;
    std::vector<double> left;
};

// Renders `first`, plays it and queues `next[0]` `afterMs` later, each later one once the one
// before has been heard; `cancel` cancels the first queued file right after queuing it. Records
// the sink until the stream has ended (or 20 s) and half a second more.
Played PlayQueued(const std::string& first, const std::vector<std::string>& next,
                  bool cancel = false, int afterMs = 0) {
    Played run;
    SoundRig* rig = SoundRig::Get();
    if (!rig)
        return run;
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::pair<std::string, long>> heard; // path, frames recorded then
    bool ended = false;
    SoundRig::Recording rec(*rig, kRate);
    {
        CMediaPlayer player;
        run.rendered = player.CreateGraph() && player.RenderFile(first.c_str());
        if (!run.rendered)
            return run;
        player.SetEndCallback([&] {
            std::lock_guard<std::mutex> guard(lock);
            ended = true;
            wake.notify_all();
        });
        player.SetTrackCallback([&](const std::string& path) {
            std::lock_guard<std::mutex> guard(lock);
            heard.emplace_back(path, long(rec.Frames()));
            wake.notify_all();
        });
        EXPECT_TRUE(player.Play());
        size_t asked = 0;
        if (!next.empty()) {
            Sleep(afterMs);
            run.queued.push_back(player.QueueNext(next[0].c_str()));
            asked = 1;
            if (cancel)
                player.CancelNext();
        }
        double position = -1, duration = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::unique_lock<std::mutex> guard(lock);
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            const size_t seen = run.changes.size();
            wake.wait_for(guard, std::chrono::milliseconds(10),
                          [&] { return ended || heard.size() > seen; });
            if (heard.size() > seen) {
                Played::Change c;
                c.path = heard[seen].first;
                c.frame = heard[seen].second;
                c.positionBefore = position;
                c.durationBefore = duration;
                guard.unlock();
                player.GetCurrentPosition(c.position);
                player.GetDuration(c.duration);
                if (asked < next.size())
                    run.queued.push_back(player.QueueNext(next[asked++].c_str()));
                guard.lock();
                run.changes.push_back(c);
                continue;
            }
            guard.unlock();
            player.GetCurrentPosition(position);
            player.GetDuration(duration);
            guard.lock();
        }
        run.ended = ended;
        guard.unlock();
        player.GetCurrentPosition(run.endPosition);
        player.GetDuration(run.endDuration);
        Sleep(500); // what the server still holds reaches the sink
        player.Stop();
    }
    run.left = testsupport::Channel(rec.Stop(), 0);
    return run;
}

// The recording's first and last sample above a fifth of its peak, as a span of samples.
struct Span {
    long first = -1, last = -1;
    long Length() const { return last - first; }
};
Span Heard(const std::vector<double>& x) {
    const double thr = 0.2 * testsupport::Peak(x);
    return {testsupport::FirstAbove(x, thr), testsupport::LastAbove(x, thr)};
}

class MediaGapless : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(SoundRig::Get(), nullptr) << "the sound rig did not start"; }
};

} // namespace

TEST_F(MediaGapless, ThreePartsOfOneWaveToneAreHeardAsTheToneWholeAndAnnouncedAtTheirJoins) {
    const Played run = PlayQueued(Part(1), {Part(2), Part(3)});
    ASSERT_TRUE(run.rendered);
    EXPECT_EQ(run.queued, (std::vector<bool>{true, true}));
    EXPECT_TRUE(run.ended);
    ASSERT_EQ(run.changes.size(), 2u);

    const Span span = Heard(run.left);
    ASSERT_GE(span.first, 0) << "nothing heard";
    std::vector<double> tone(kToneSamples);
    for (long i = 0; i < kToneSamples; ++i)
        tone[size_t(i)] = std::sin(2 * M_PI * 440.0 * double(i) / kFileRate);
    const std::vector<double> want = testsupport::Resample(tone, kFileRate, kRate);
    double corr = 0;
    const long at0 = kRate / 10;
    const long o0 =
        testsupport::Locate(run.left, want, at0, kRate / 50, span.first + at0, kRate / 50, &corr);
    ASSERT_GE(o0, 0);
    ASSERT_GT(corr, 0.95);
    const long shift = o0 - at0;
    // The length: the tone's last 20 ms before its final 40 lie where its start puts them, to
    // the sample. (The graph clips 10 to 25 ms at a stream's very start and end, whatever
    // follows, and by a few ms more or less from one run to the next.)
    const long wantLength = long(want.size());
    const long atEnd = wantLength - kRate / 25 - kRate / 50;
    const long oEnd =
        testsupport::Locate(run.left, want, atEnd, kRate / 50, shift + atEnd, kRate / 50, &corr);
    ASSERT_GE(oEnd, 0);
    EXPECT_GT(corr, 0.95);
    std::printf("heard %ld samples at %d Hz of the tone's %ld; its end lies %ld samples from "
                "where its start puts it\n",
                span.Length(), kRate, wantLength, oEnd - (shift + atEnd));
    EXPECT_LE(std::labs(oEnd - (shift + atEnd)), 3) << "samples were lost or added";
    EXPECT_NEAR(double(span.Length()), double(wantLength), kRate / 20.0);
    const double level = testsupport::Rms(run.left, size_t(span.first + kRate / 10), kRate / 2);
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE("join " + std::to_string(j + 1));
        const long cut = kCuts[j] * kRate / kFileRate;
        const testsupport::Join join = testsupport::MeasureJoin(run.left, want, cut, shift, kRate);
        ASSERT_TRUE(join.found);
        // The announcement against the join in the recording (the recorder lags the sink by
        // about 20 ms).
        const Played::Change& c = run.changes[size_t(j)];
        const double announcedMs = double(c.frame - (cut + shift)) * 1000.0 / kRate;
        std::printf("join %d: %ld samples off the tone (correlation %.4f / %.4f); quietest 5 ms "
                    "%.0f of %.0f RMS; announced %.1f ms from the join in the recording\n",
                    j + 1, join.gap, join.corrBefore, join.corrAfter, join.quietest, level,
                    announcedMs);
        EXPECT_GT(std::min(join.corrBefore, join.corrAfter), 0.95);
        EXPECT_LE(std::labs(join.gap), 3) << "the phase jumps at the join";
        EXPECT_GT(join.quietest, 0.5 * level) << "a stretch of silence was heard";
        // Announced once its first sample is heard, not when it reached the sink (a tenth of a
        // second earlier).
        EXPECT_GT(announcedMs, -60.0);
        EXPECT_LT(announcedMs, 150.0);
        EXPECT_EQ(c.path, Part(j + 2));
        // Position and duration are the new file's from then on, the old one's before.
        const double before = double(kCuts[0]) / kFileRate;
        const double length =
            double(j == 0 ? kCuts[1] - kCuts[0] : kToneSamples - kCuts[1]) / kFileRate;
        EXPECT_NEAR(c.duration, length, 0.01);
        EXPECT_GE(c.position, 0.0);
        EXPECT_LT(c.position, 0.15);
        if (j == 0) {
            EXPECT_NEAR(c.durationBefore, before, 0.01);
            EXPECT_GT(c.positionBefore, before - 0.15);
            EXPECT_LE(c.positionBefore, before);
        }
    }
    // The end is the last file's.
    EXPECT_NEAR(run.endDuration, double(kToneSamples - kCuts[1]) / kFileRate, 0.01);
    EXPECT_EQ(run.endPosition, run.endDuration);
}

// What the stream cannot take (or can no longer: the graph has read the playing file to its
// end) is refused at once; what it takes and is cancelled, or fails when its turn comes, is
// never heard: the stream ends with the first file, once, at its end.
TEST_F(MediaGapless, ACancelledRefusedOrFailingNextFileIsNeverHeard) {
    testsupport::TempFolder dir;
    // The first file's header and no samples: it joins as far as the header says, then fails.
    const std::string whole = testsupport::ReadFile(Part(2));
    testsupport::WriteFile(dir / "header-only.wav", whole.substr(0, 36));
    struct Case {
        const char* name;
        std::string next;
        bool cancel;
        bool taken;  // what QueueNext answers
        int afterMs; // when it is asked
    };
    const Case kCases[] = {
        {"cancelled", Part(2), true, true, 0},
        {"another format", kDir + "a4-ocarina-3s.mid", false, false, 0},
        {"missing", dir / "missing.wav", false, false, 0},
        {"a folder", dir.Path(), false, false, 0},
        {"failing", dir / "header-only.wav", false, true, 0},
        {"too late", Part(2), false, false, 1500},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Played run = PlayQueued(Part(1), {c.next}, c.cancel, c.afterMs);
        ASSERT_TRUE(run.rendered);
        EXPECT_EQ(run.queued, std::vector<bool>{c.taken});
        EXPECT_TRUE(run.ended);
        EXPECT_TRUE(run.changes.empty());
        EXPECT_NEAR(run.endDuration, double(kCuts[0]) / kFileRate, 0.01);
        EXPECT_EQ(run.endPosition, run.endDuration);
        const Span span = Heard(run.left);
        ASSERT_GE(span.first, 0) << "nothing heard";
        // The first part, less what the graph clips at a stream's ends (up to 25 ms each), and
        // nothing of the next.
        const double first = double(kCuts[0]) * kRate / kFileRate;
        EXPECT_GT(double(span.Length()), first - kRate / 20.0);
        EXPECT_LE(double(span.Length()), first + kRate / 100.0);
    }
}

// The silence between two files in a row, for a wave tone and a MIDI note each played
// twice: the span from the first file's first sound to the second's last, less the span of the
// file played alone and its length, is what the hand-over adds to the time between them; the
// silence heard at the join (the longest run of 1 ms below a tenth of the level) holds that
// and what the file holds itself before and after its sound (a MIDI note's attack and release).
TEST_F(MediaGapless, TheSilenceAJoinAddsIsMeasured) {
    struct Case {
        const char* file;
        double seconds; // the file's length
    };
    const Case kCases[] = {
        {"tone-440hz-5s-part1-of-3.wav", double(kCuts[0]) / kFileRate},
        {"a4-ocarina-3s.mid", 3.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const Played alone = PlayQueued(kDir + c.file, {});
        const Played twice = PlayQueued(kDir + c.file, {kDir + c.file});
        ASSERT_TRUE(twice.rendered);
        ASSERT_EQ(twice.changes.size(), 1u);
        const Span one = Heard(alone.left), both = Heard(twice.left);
        ASSERT_GE(one.first, 0);
        ASSERT_GE(both.first, 0);
        const double file = c.seconds * kRate;
        const double addedMs = (double(both.Length() - one.Length()) - file) * 1000.0 / kRate;
        const long block = kRate / 1000;
        const double level = testsupport::Rms(twice.left, size_t(both.first), size_t(one.Length()));
        long run = 0, longest = 0;
        for (long at = both.first + long(file / 2); at + block <= both.last - long(file / 2);
             at += block) {
            run =
                testsupport::Rms(twice.left, size_t(at), size_t(block)) < 0.1 * level ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        std::printf("%s (%.1f ms): two in a row %.1f ms, one alone %.1f ms: the hand-over adds "
                    "%.1f ms; silence heard at the join %ld ms\n",
                    c.file, c.seconds * 1000.0, both.Length() * 1000.0 / kRate,
                    one.Length() * 1000.0 / kRate, addedMs, longest);
        EXPECT_LT(std::fabs(addedMs), 30.0);
    }
}

namespace {

// The events an engine posts, in order, from whatever thread.
class Events {
  public:
    CPlaybackEngine::EventFn Sink() {
        return [this](CPlaybackEngine::Event e) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_events.push_back(e);
            m_cond.notify_all();
        };
    }
    // True once `e` has come `count` times (false after 20 s).
    bool WaitFor(CPlaybackEngine::Event e, int count = 1) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_cond.wait_for(guard, std::chrono::seconds(20), [&] {
            return std::count(m_events.begin(), m_events.end(), e) >= count;
        });
    }
    std::vector<CPlaybackEngine::Event> All() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::vector<CPlaybackEngine::Event> m_events;
};

} // namespace

// The media engine in the window's slot: the next file joins, kTrackChanged is posted once it
// is heard, and the engine then answers for it; pause, seeking and the volume act on it, and
// the end is posted once, at its end. The same holds for an engine made ahead of its turn
// (started paused, then resumed).
class MediaGaplessEngine : public MediaGapless, public ::testing::WithParamInterface<bool> {};

TEST_P(MediaGaplessEngine, TheMediaEngineAnnouncesTheFileHeardAndControlsItAfterAJoin) {
    using Event = CPlaybackEngine::Event;
    const bool madeAhead = GetParam();
    Events events;
    SoundRig::Recording rec(*SoundRig::Get(), kRate);
    std::unique_ptr<CMediaEngine> made;
    {
        const COffThreadEngine::PausedStart hold(madeAhead);
        made = std::make_unique<CMediaEngine>(Part(1), CPlaybackEngine::kVolumeMax, events.Sink());
    }
    CMediaEngine& engine = *made;
    ASSERT_TRUE(events.WaitFor(Event::kStarted)) << "failed: " << engine.Failed();
    if (madeAhead) {
        Sleep(300);
        engine.SetPaused(false);
    }
    EXPECT_EQ(engine.PlayingTrack(), 0);
    EXPECT_EQ(engine.PlayingPath(), Part(1));
    EXPECT_FALSE(engine.QueueNext(kDir + "a4-ocarina-3s.mid")) << "another format";
    ASSERT_TRUE(engine.QueueNext(Part(2)));
    ASSERT_TRUE(events.WaitFor(Event::kTrackChanged));
    EXPECT_EQ(engine.PlayingTrack(), 1);
    EXPECT_EQ(engine.PlayingPath(), Part(2));
    const double length = double(kCuts[1] - kCuts[0]) / kFileRate;
    EXPECT_NEAR(engine.Duration(), length, 0.01);
    EXPECT_LT(engine.Position(), 0.15);
    // Paused, the position holds.
    engine.SetPaused(true);
    Sleep(300);
    const double held = engine.Position();
    Sleep(300);
    EXPECT_EQ(engine.Position(), held);
    engine.SetPaused(false);
    // A seek lands in the file heard.
    ASSERT_TRUE(engine.SeekInPlace(1.0));
    Sleep(200);
    EXPECT_GE(engine.Position(), 1.0);
    EXPECT_LT(engine.Position(), 1.5);
    // Silent from here to the end.
    engine.SetVolume(0);
    const size_t muted = rec.Frames() + kRate / 5; // what the sink still held
    ASSERT_TRUE(events.WaitFor(Event::kEnded));
    EXPECT_TRUE(engine.Ended());
    EXPECT_EQ(engine.Position(), engine.Duration());
    EXPECT_NEAR(engine.Duration(), length, 0.01);
    EXPECT_FALSE(engine.QueueNext(Part(3))) << "the stream has ended";
    Sleep(300);
    EXPECT_EQ(events.All(),
              (std::vector<Event>{Event::kStarted, Event::kTrackChanged, Event::kEnded}));
    engine.Stop();
    const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
    ASSERT_GT(left.size(), muted);
    EXPECT_GT(testsupport::Peak(Slice(left, 0, long(muted) - kRate / 5)), 1000.0);
    EXPECT_EQ(testsupport::Peak(Slice(left, long(muted), long(left.size()))), 0.0);
}

INSTANTIATE_TEST_SUITE_P(StartedOrMadeAhead, MediaGaplessEngine, ::testing::Bool());
