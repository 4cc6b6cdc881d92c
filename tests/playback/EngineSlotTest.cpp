// The engines of the main window's slot through a real PulseAudio server with a null sink:
// the MP3 engine starts on a thread of its own and posts its start and, once the last block
// has been played, its end; a file that cannot start posts a failed start; the reaper
// destroys replaced engines on its own thread, in order, and Drain waits for them.
#include "engine/EngineReaper.h"
#include "engine/Mp3Engine.h"

#include "SoundRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testsupport::SoundRig;
using Event = CPlaybackEngine::Event;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(MELODECK_FIXTURES) + "/" + name;
}

// The events an engine posts, in order, from whatever thread.
class Events {
  public:
    CPlaybackEngine::EventFn Sink() {
        return [this](Event e) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_events.push_back(e);
            m_cond.notify_all();
        };
    }
    // The events once `count` have come (or 20 s have passed).
    std::vector<Event> WaitFor(size_t count) {
        std::unique_lock<std::mutex> guard(m_lock);
        m_cond.wait_for(guard, std::chrono::seconds(20), [&] { return m_events.size() >= count; });
        return m_events;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::vector<Event> m_events;
};

TEST(EngineSlot, AnMp3TrackPostsItsStartAndItsEndOnce) {
    ASSERT_NE(SoundRig::Get(), nullptr) << "no private sound server";
    Events events;
    CMp3Engine engine(Fixture("playback/tone-1khz-0.6s-stereo-44100.mp3"), 65535, events.Sink());
    EXPECT_EQ(events.WaitFor(2), (std::vector<Event>{Event::kStarted, Event::kEnded}));
    EXPECT_FALSE(engine.Failed());
    EXPECT_TRUE(engine.Ended());
    EXPECT_NE(engine.SpectrumSource(), nullptr);
    // The clock counts the samples played: the whole tone (in blocks of a fifteenth of a
    // second), not the silence after it.
    EXPECT_NEAR(engine.Position(), 0.6, 1.0 / 15 + 0.03);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(events.WaitFor(2).size(), 2u) << "the end is posted once";
    EXPECT_NEAR(engine.Position(), 0.6, 1.0 / 15 + 0.03);
}

TEST(EngineSlot, AFileThatCannotStartPostsAFailedStart) {
    Events events;
    CMp3Engine engine("/nonexistent/missing.mp3", 65535, events.Sink());
    EXPECT_EQ(events.WaitFor(1), std::vector<Event>{Event::kStartFailed});
    EXPECT_TRUE(engine.Failed());
    EXPECT_FALSE(engine.Starting());
    EXPECT_EQ(engine.Position(), 0.0);
}

// An engine that records on which thread, and in which order, it was destroyed.
class Recorded final : public CPlaybackEngine {
  public:
    Recorded(int id, std::vector<std::pair<int, std::thread::id>>* log, std::mutex* lock)
        : m_id(id), m_log(log), m_lock(lock) {}
    ~Recorded() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a teardown takes time
        std::lock_guard<std::mutex> guard(*m_lock);
        m_log->emplace_back(m_id, std::this_thread::get_id());
    }
    bool Failed() const override { return false; }
    bool Starting() const override { return false; }
    void Stop() override {}
    double Position() const override { return 0; }
    double Duration() const override { return 0; }
    bool Ended() const override { return false; }
    void SetVolume(int) override {}
    void SetPaused(bool) override {}
    bool SeekInPlace(double) override { return false; }

  private:
    int m_id;
    std::vector<std::pair<int, std::thread::id>>* m_log;
    std::mutex* m_lock;
};

TEST(EngineSlot, TheReaperDestroysEnginesElsewhereInOrderAndDrainWaitsForThem) {
    std::vector<std::pair<int, std::thread::id>> log;
    std::mutex lock;
    CEngineReaper reaper;
    for (int id : {1, 2, 3})
        reaper.Dispose(std::make_unique<Recorded>(id, &log, &lock));
    reaper.Dispose(nullptr);
    ASSERT_TRUE(reaper.Drain(10000));
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(log.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[size_t(i)].first, i + 1);
        EXPECT_NE(log[size_t(i)].second, std::this_thread::get_id());
    }
}

} // namespace
