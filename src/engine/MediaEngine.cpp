#include "engine/MediaEngine.h"

#include "engine/MediaVolume.h"

#include <algorithm>

CMediaEngine::CMediaEngine(std::string path, int volume, EventFn onEvent, double startSeconds)
    : COffThreadEngine(volume, std::move(onEvent)), m_strPath(std::move(path)),
      m_startSeconds(std::max(startSeconds, 0.0)),
      m_player(std::make_unique<CMediaPlayer>()), m_Paths{m_strPath} {
    Begin();
}

CMediaEngine::~CMediaEngine() {
    Finish();
    m_player->Stop();
    m_player.reset();
}

bool CMediaEngine::StartOnThread(int volume, bool paused) {
    if (!m_player->CreateGraph() || !m_player->RenderFile(m_strPath.c_str()))
        return false;
    m_player->SetEndCallback(EndNotifier());
    // The graph drops the callback before it goes, so it never outlives the engine.
    m_player->SetTrackCallback([this](const std::string& path) {
        {
            std::lock_guard<std::mutex> lock(m_PathsLock);
            m_Paths.push_back(path);
        }
        Notify(Event::kTrackChanged);
    });
    ApplyVolume(volume);
    // The rendered graph stands prerolled: a start position is taken before anything plays.
    if (m_startSeconds > 0.0)
        m_player->SetCurrentPosition(m_startSeconds);
    if (!paused)
        return m_player->Play();
    // Held from the track's start until resumed: the graph goes back to READY, since a sound
    // server's stream that waits prerolled and paused before it has ever played runs its clock
    // on meanwhile, and the track would then be heard only after a silence as long as the
    // wait. Resuming prerolls again from the start (its decoders made anew, which is quick but
    // for a sound font loaded anew) and plays; ResumeAt makes that start ahead, timed for the
    // moment asked. A start inside the track stays prerolled there.
    if (m_startSeconds > 0.0)
        return m_player->Pause();
    m_bHeld = true;
    return m_player->Stop();
}

bool CMediaEngine::ApplyResumeAt(std::chrono::steady_clock::time_point at) {
    if (!m_bHeld)
        return false;
    // The steady clock is the monotonic one the graph is timed on.
    const int64_t ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    if (!m_player->PlayAt(ns))
        return false;
    m_bHeld = false;
    return true;
}

void CMediaEngine::ApplyPaused(bool paused) {
    m_bHeld = false;
    if (paused)
        m_player->Pause();
    else
        m_player->Play();
}

void CMediaEngine::ApplyVolume(int volume) {
    m_player->SetVolume(MediaVolumeOfLevel(volume));
}

double CMediaEngine::Position() const {
    double p = Starting() ? m_startSeconds : 0.0; // where it will be heard from
    if (Ready())
        m_player->GetCurrentPosition(p);
    return std::max(p, 0.0);
}

double CMediaEngine::Duration() const {
    double d = 0.0;
    if (Ready())
        m_player->GetDuration(d);
    return std::max(d, 0.0);
}

bool CMediaEngine::SeekInPlace(double seconds) {
    return Ready() && m_player->SetCurrentPosition(seconds);
}

bool CMediaEngine::QueueNext(const std::string& path) {
    return Ready() && !Ended() && m_player->QueueNext(path.c_str());
}

void CMediaEngine::CancelNext() {
    if (Ready())
        m_player->CancelNext();
}

std::optional<std::chrono::steady_clock::time_point> CMediaEngine::HeardEnd() const {
    double position = 0.0, length = 0.0;
    if (!Ready() || Ended() || !m_player->GetCurrentPosition(position) ||
        !m_player->GetDuration(length) || length <= 0.0)
        return std::nullopt;
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(std::max(length - position, 0.0)));
}

int CMediaEngine::PlayingTrack() const {
    std::lock_guard<std::mutex> lock(m_PathsLock);
    return int(m_Paths.size()) - 1;
}

std::string CMediaEngine::PlayingPath() const {
    std::lock_guard<std::mutex> lock(m_PathsLock);
    return m_Paths.back();
}
