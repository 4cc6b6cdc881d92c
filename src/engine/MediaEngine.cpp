#include "engine/MediaEngine.h"

#include "engine/MediaVolume.h"

#include <algorithm>

CMediaEngine::CMediaEngine(std::string path, int volume, EventFn onEvent)
    : m_player(std::make_unique<CMediaPlayer>()),
      m_pEnded(std::make_shared<std::atomic<int32_t>>(0)), m_onEvent(std::move(onEvent)),
      m_nVolume(volume) {
    m_builder = std::thread([this, path = std::move(path)] { Build(path); });
}

CMediaEngine::~CMediaEngine() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_bStopped = true;
    }
    if (m_builder.joinable())
        m_builder.join();
    m_player->Stop();
    m_player.reset();
}

void CMediaEngine::Build(const std::string& path) {
    CMediaPlayer& player = *m_player;
    bool ok = player.CreateGraph() && player.RenderFile(path.c_str());
    int volume = 0;
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        volume = m_nVolume;
        stopped = m_bStopped;
    }
    if (ok && !stopped) {
        std::shared_ptr<std::atomic<int32_t>> ended = m_pEnded;
        EventFn onEvent = m_onEvent;
        player.SetEndCallback([ended, onEvent] {
            ended->store(1, std::memory_order_relaxed);
            if (onEvent)
                onEvent(Event::kEnded);
        });
        player.SetVolume(MediaVolumeOfLevel(volume));
        ok = player.Play();
    }
    {
        // A volume set while the graph was being built is applied before the caller may
        // use the player itself.
        std::lock_guard<std::mutex> lock(m_Lock);
        if (ok && !m_bStopped && m_nVolume != volume)
            player.SetVolume(MediaVolumeOfLevel(m_nVolume));
        stopped = m_bStopped;
        m_nState.store(ok ? kPlaying : kFailed, std::memory_order_release);
    }
    if (!stopped && m_onEvent)
        m_onEvent(ok ? Event::kStarted : Event::kStartFailed);
}

CMediaPlayer* CMediaEngine::Ready() const {
    return m_nState.load(std::memory_order_acquire) == kPlaying ? m_player.get() : nullptr;
}

void CMediaEngine::Stop() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_bStopped = true;
    // Nothing more reaches the sink; the graph itself is stopped with the destructor, at once
    // on the thread that tears the engine down.
    if (CMediaPlayer* player = Ready())
        player->SetVolume(-10000);
}

double CMediaEngine::Position() const {
    double p = 0.0;
    if (CMediaPlayer* player = Ready())
        player->GetCurrentPosition(p);
    return std::max(p, 0.0);
}

double CMediaEngine::Duration() const {
    double d = 0.0;
    if (CMediaPlayer* player = Ready())
        player->GetDuration(d);
    return std::max(d, 0.0);
}

void CMediaEngine::SetVolume(int volume) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_nVolume = std::clamp(volume, 0, kVolumeMax);
    if (CMediaPlayer* player = Ready())
        player->SetVolume(MediaVolumeOfLevel(m_nVolume));
}

bool CMediaEngine::SetCurrentPosition(double seconds) {
    CMediaPlayer* player = Ready();
    return player && player->SetCurrentPosition(seconds);
}
