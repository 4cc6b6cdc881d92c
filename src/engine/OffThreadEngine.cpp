/*
 * Runs an engine's slow start on its own thread and reconciles it with what the owner asks
 * meanwhile. The owner's calls record their wish under m_Lock and act on the output only once
 * Ready() holds. Run starts from a snapshot of those wishes, then applies whatever changed and
 * publishes the state.
 */
#include "engine/OffThreadEngine.h"

#include <algorithm>
#include <pthread.h>

namespace {

thread_local bool t_bStartPaused = false; // a PausedStart lives on this thread

} // namespace

COffThreadEngine::PausedStart::PausedStart(bool paused) : m_bBefore(t_bStartPaused) {
    t_bStartPaused = paused;
}

// Scopes can nest: leaving an inner PausedStart(false) inside an outer PausedStart(true) makes
// later engines start paused again.
COffThreadEngine::PausedStart::~PausedStart() {
    t_bStartPaused = m_bBefore;
}

COffThreadEngine::COffThreadEngine(int volume, EventFn onEvent)
    : m_pEnded(std::make_shared<std::atomic<int32_t>>(0)), m_onEvent(std::move(onEvent)),
      m_nVolume(std::clamp(volume, 0, kVolumeMax)), m_bPaused(t_bStartPaused) {}

COffThreadEngine::~COffThreadEngine() {
    // The derived part is already destroyed here, so a start still running would call its missing
    // overrides; the derived destructor must have joined it already.
    Finish();
}

void COffThreadEngine::Begin() {
    m_starter = std::thread([this] { Run(); });
    pthread_setname_np(m_starter.native_handle(), "md-starter");
}

void COffThreadEngine::Finish() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_bStopped = true;
    }
    if (m_starter.joinable())
        m_starter.join();
}

std::function<void()> COffThreadEngine::EndNotifier() const {
    // Copies are captured instead of this, so the notifier stays valid after the engine is gone.
    return [ended = m_pEnded, onEvent = m_onEvent] {
        ended->store(1, std::memory_order_relaxed);
        if (onEvent)
            onEvent(Event::kEnded);
    };
}

void COffThreadEngine::Run() {
    int volume = 0;
    bool paused = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        volume = m_nVolume;
        paused = m_bPaused;
    }
    // Called without m_Lock, so the owner's calls don't wait for a slow start.
    const bool ok = StartOnThread(volume, paused);
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        stopped = m_bStopped;
        if (ok && stopped)
            Silence();
        else if (ok) {
            // Set while the start was under way.
            if (m_nVolume != volume)
                ApplyVolume(m_nVolume);
            if (m_bPaused != paused)
                ApplyPaused(m_bPaused);
        }
        // Stored before m_Lock is released: otherwise a SetVolume arriving after the comparisons
        // would still find Ready() false, and its value would be lost.
        m_nState.store(ok ? kPlaying : kFailed, std::memory_order_release);
    }
    if (!stopped && m_onEvent)
        m_onEvent(ok ? Event::kStarted : Event::kStartFailed);
}

void COffThreadEngine::Stop() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_bStopped = true;
    if (Ready())
        Silence();
}

void COffThreadEngine::SetVolume(int volume) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_nVolume = std::clamp(volume, 0, kVolumeMax);
    if (Ready())
        ApplyVolume(m_nVolume);
}

bool COffThreadEngine::ResumeAt(std::chrono::steady_clock::time_point at) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!Ready() || m_bStopped || !m_bPaused || !ApplyResumeAt(at))
        return false;
    m_bPaused = false; // a SetPaused(false) later finds it running
    return true;
}

void COffThreadEngine::SetPaused(bool paused) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_bPaused = paused;
    if (Ready() && !m_bStopped)
        ApplyPaused(paused);
}
