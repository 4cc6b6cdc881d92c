// Base of the engines whose start (opening the file, connecting to the sound server, building
// a graph) runs on a thread of the engine's own, so the thread that makes the engine never
// waits for it. Until the start has ended the engine answers as one not yet playing; its
// result is posted as kStarted or kStartFailed. A volume set meanwhile is applied once the
// start has ended; a Stop meanwhile silences what the start produced.
//
// Threads: the public calls come from one thread (the owner's); StartOnThread runs on the
// start thread; ApplyVolume and Silence run on either, under the engine's lock, and only once
// StartOnThread has returned true.
#pragma once

#include "engine/PlaybackEngine.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class COffThreadEngine : public CPlaybackEngine {
  public:
    bool Failed() const override { return m_nState.load(std::memory_order_acquire) == kFailed; }
    bool Starting() const override { return m_nState.load(std::memory_order_acquire) == kStarting; }
    bool Ended() const override { return m_pEnded->load(std::memory_order_relaxed) != 0; }
    void Stop() override;
    void SetVolume(int volume) override;
    void SetPaused(bool paused) override;
    bool ResumeAt(std::chrono::steady_clock::time_point at) override;

    // While one lives, engines made on this thread start paused when it says so: what
    // SetPaused(true) right after the construction would do, without the moment in which the
    // start thread could begin unpaused.
    class PausedStart {
      public:
        explicit PausedStart(bool paused);
        ~PausedStart();
        PausedStart(const PausedStart&) = delete;
        PausedStart& operator=(const PausedStart&) = delete;

      private:
        bool m_bBefore;
    };

  protected:
    COffThreadEngine(int volume, EventFn onEvent);
    ~COffThreadEngine() override;

    // The derived constructor's last step: the start thread begins.
    void Begin();
    // The derived destructor's first step: waits for the start thread to end.
    void Finish();
    // True once the start has succeeded: what it produced may be used.
    bool Ready() const { return m_nState.load(std::memory_order_acquire) == kPlaying; }
    // What the engine's own threads call when the stream has ended; it may outlive the engine
    // (a graph's threads may end after it).
    std::function<void()> EndNotifier() const;
    // Posts an event from any of the engine's threads (the owner's callback only posts).
    void Notify(Event event) const {
        if (m_onEvent)
            m_onEvent(event);
    }

    // On the start thread: opens and starts at `volume`, paused from the start when
    // `paused`; false when nothing will play.
    virtual bool StartOnThread(int volume, bool paused) = 0;
    virtual void ApplyVolume(int volume) = 0;
    virtual void ApplyPaused(bool paused) = 0;
    // ResumeAt on a started engine that is held paused; false when the engine cannot.
    virtual bool ApplyResumeAt(std::chrono::steady_clock::time_point at) {
        (void)at;
        return false;
    }
    virtual void Silence() = 0;

  private:
    enum { kStarting, kPlaying, kFailed };
    void Run();

    std::atomic<int32_t> m_nState{kStarting}; // released by the start thread once it is done
    std::shared_ptr<std::atomic<int32_t>> m_pEnded;
    EventFn m_onEvent;
    std::mutex m_Lock; // guards the three below between the owner and the start thread
    int m_nVolume;
    bool m_bPaused;
    bool m_bStopped = false;
    std::thread m_starter;
};
