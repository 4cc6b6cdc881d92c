// A media engine held paused at its start and told to resume at a moment (ResumeAt) through the
// rig's null sink: timed for the moment the playing engine (a media or an MP3 engine) says its
// last sample is heard, it follows that track without a silence and without both heard
// together; one paused or stopped before the moment is never heard.
#include "Audible.h"
#include "Pcm.h"
#include "SoundRig.h"
#include "engine/MediaEngine.h"
#include "engine/Mp3Decoder.h"
#include "engine/Mp3Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace mediatest;
using testsupport::SoundRig;
using Clock = std::chrono::steady_clock;
using Event = CPlaybackEngine::Event;

namespace {

const std::string kDir = MELODECK_FIXTURES "/media/";
const std::string kTone = kDir + "tone-440-3s.wav";

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Counts the events an engine posts, from whatever thread.
class Events {
  public:
    CPlaybackEngine::EventFn Sink() {
        return [this](Event e) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_count[int(e)]++;
            m_cond.notify_all();
        };
    }
    bool WaitFor(Event e) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_cond.wait_for(guard, std::chrono::seconds(20),
                               [&] { return m_count[int(e)] > 0; });
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    int m_count[4] = {};
};

// An engine for `path`, held paused from its start, once its start has ended.
std::unique_ptr<CMediaEngine> Held(const std::string& path, Events& events) {
    const COffThreadEngine::PausedStart hold(true);
    auto engine = std::make_unique<CMediaEngine>(path, CPlaybackEngine::kVolumeMax, events.Sink());
    EXPECT_TRUE(events.WaitFor(Event::kStarted));
    return engine;
}

// The longest run of samples below 2 % of the peak between the first and last loud sample:
// silence, at a tone's zero crossings never more than a sample or two.
long LongestQuiet(const std::vector<double>& x, long* first, long* last) {
    const double limit = 0.02 * testsupport::Peak(x);
    *first = -1;
    *last = -1;
    for (long i = 0; i < long(x.size()); ++i)
        if (std::fabs(x[size_t(i)]) >= limit) {
            if (*first < 0)
                *first = i;
            *last = i;
        }
    long run = 0, longest = 0;
    for (long i = *first; i >= 0 && i <= *last; ++i) {
        run = std::fabs(x[size_t(i)]) < limit ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The milliseconds an MP3 file plays for, decoded to its end.
double Mp3Ms(const std::string& path) {
    CMp3Decoder d;
    d.Open(path.c_str());
    char pcm[4096];
    while (d.m_bOpen.load() == 1 && d.m_bEndOfStream.load() == 0)
        d.ReadPcm(pcm, sizeof pcm, false);
    return double(d.LengthSamples()) * 1000.0 / d.SampleRate();
}

} // namespace

TEST(MediaTimedStart, AnEngineTimedForTheEndOfTheTrackHeardFollowsItWithoutASilence) {
    SoundRig* rig = SoundRig::Get();
    ASSERT_NE(rig, nullptr);
    // The track heard first, by either engine: what its HeardEnd says is what the start is timed
    // for. (The MP3 engine knows its end from the encoder's count of samples in the LAME tag,
    // or, in a file without the tag, once its last frame has been read.)
    const std::string kFirsts[] = {kTone, MELODECK_FIXTURES "/mp3/tone-440hz-3s-part1-of-3.mp3",
                                   MELODECK_FIXTURES "/mp3/tone-bin10-44100.mp3"};
    for (const std::string& firstFile : kFirsts) {
        SCOPED_TRACE(firstFile);
        SoundRig::Recording rec(*rig, kRate);
        Events playingEvents, nextEvents;
        std::unique_ptr<CPlaybackEngine> playing;
        if (firstFile == kTone)
            playing = std::make_unique<CMediaEngine>(firstFile, CPlaybackEngine::kVolumeMax,
                                                     playingEvents.Sink());
        else
            playing = std::make_unique<CMp3Engine>(firstFile, CPlaybackEngine::kVolumeMax,
                                                   playingEvents.Sink());
        ASSERT_TRUE(playingEvents.WaitFor(Event::kStarted));
        std::unique_ptr<CMediaEngine> next = Held(kTone, nextEvents);
        ASSERT_TRUE(next && !next->Failed());
        const double firstMs = firstFile == kTone ? playing->Duration() * 1000.0 : Mp3Ms(firstFile);
        // Half a second before the end, as the window does (or as soon as it is known).
        Clock::time_point end;
        for (int tries = 0;; ++tries) {
            const auto heardEnd = playing->HeardEnd();
            if (!heardEnd) { // not before the first block is heard
                ASSERT_LT(tries, 250) << "no end known";
                Sleep(20);
                continue;
            }
            end = *heardEnd;
            if (end - Clock::now() < std::chrono::milliseconds(500))
                break;
            Sleep(20);
        }
        ASSERT_TRUE(next->ResumeAt(end));
        EXPECT_FALSE(next->ResumeAt(end)) << "timed once";
        ASSERT_TRUE(playingEvents.WaitFor(Event::kEnded));
        // Nothing but the timed start makes it heard; the window's resume at the end, once it
        // is heard, changes nothing.
        Sleep(1000);
        next->SetPaused(false);
        playing->Stop();
        EXPECT_TRUE(nextEvents.WaitFor(Event::kEnded));
        Sleep(300);
        const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
        long first = 0, last = 0;
        const long quiet = LongestQuiet(left, &first, &last);
        ASSERT_GE(first, 0);
        const double heardMs = double(last - first) * 1000.0 / kRate;
        const double quietMs = double(quiet) * 1000.0 / kRate;
        const double bothMs = firstMs + 3000.0;
        std::printf("%.0f ms and 3000 ms heard over %.1f ms; longest silence %.1f ms\n", firstMs,
                    heardMs, quietMs);
        // The next tone follows the first at once and whole: no silence between them, not heard
        // together (they would last less than the two lengths) nor started again (more).
        EXPECT_LT(quietMs, 60.0);
        EXPECT_GT(heardMs, bothMs - 60.0);
        EXPECT_LT(heardMs, bothMs + 60.0);
    }
}

// Paused or stopped before its moment, a timed engine is never heard; resumed after a pause, it
// plays from its start.
TEST(MediaTimedStart, AnEnginePausedOrStoppedBeforeItsMomentIsNeverHeard) {
    SoundRig* rig = SoundRig::Get();
    ASSERT_NE(rig, nullptr);
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "paused");
        SoundRig::Recording rec(*rig, kRate);
        Events events;
        std::unique_ptr<CMediaEngine> engine = Held(kTone, events);
        ASSERT_TRUE(engine && !engine->Failed());
        ASSERT_TRUE(engine->ResumeAt(Clock::now() + std::chrono::milliseconds(600)));
        Sleep(200);
        if (stop)
            engine->Stop();
        else
            engine->SetPaused(true);
        Sleep(1300);
        const size_t silentTo = rec.Frames();
        if (!stop) {
            EXPECT_FALSE(engine->ResumeAt(Clock::now() + std::chrono::milliseconds(600)))
                << "resumed only by SetPaused(false) once paused";
            engine->SetPaused(false);
            Sleep(1000);
        }
        const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
        ASSERT_GE(left.size(), silentTo);
        EXPECT_EQ(testsupport::Peak(Slice(left, 0, long(silentTo))), 0.0);
        if (!stop) {
            // Heard from the resume on, from the tone's start (its first second is loud).
            EXPECT_GT(testsupport::Peak(Slice(left, long(silentTo), long(left.size()))), 1000.0);
            EXPECT_LT(engine->Position(), 1.5);
        }
    }
}
