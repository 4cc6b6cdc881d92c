#include "engine/Mp3Engine.h"

#include <algorithm>
#include <cmath>

CMp3Engine::CMp3Engine(std::string path, int volume, EventFn onEvent, double startSeconds,
                       std::shared_ptr<const CFrameIndex> index)
    : COffThreadEngine(volume, std::move(onEvent)), m_strPath(std::move(path)),
      m_startSeconds(std::max(startSeconds, 0.0)), m_index(std::move(index)) {
    Begin();
}

CMp3Engine::~CMp3Engine() {
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        m_bQuit = true;
    }
    m_QueueWake.notify_all();
    // An open under way is bounded as the decoder's sync search is.
    if (m_queuer.joinable())
        m_queuer.join();
    Finish();
    if (m_player)
        m_player->Stop();
}

bool CMp3Engine::StartOnThread(int volume, bool paused) {
    // The start sample needs the file's rate, which only its first frame tells: a decoder
    // that opens it costs a few frames' reading and is dropped.
    uint64_t startSample = 0;
    if (m_startSeconds > 0.0) {
        CMp3Decoder probe;
        probe.Open(m_strPath.c_str());
        if (probe.m_bOpen.load(std::memory_order_relaxed) == 1)
            startSample = uint64_t(std::llround(m_startSeconds * probe.SampleRate()));
    }
    // Corked before the first block is queued: nothing of it is heard until resumed.
    m_player = std::make_unique<CMp3Player>(m_strPath.c_str(), startSample, m_index, paused);
    if (m_player->LastError() != 0)
        return false;
    m_nRate = m_player->m_pWaveOut->m_nSampleRate;
    ApplyVolume(volume);
    m_player->SetEndCallback(EndNotifier());
    // Before any QueueNext, as the player asks.
    m_player->SetTrackCallback([this](int) { Notify(Event::kTrackChanged); });
    std::lock_guard<std::mutex> lock(m_QueueLock);
    m_Paths.push_back(m_strPath);
    return true;
}

void CMp3Engine::ApplyVolume(int volume) {
    if (m_player->m_pWaveOut)
        m_player->m_pWaveOut->SetVolume(static_cast<uint32_t>(volume));
}

double CMp3Engine::Position() const {
    if (Starting())
        return m_startSeconds; // where it will be heard from
    if (!Ready() || m_nRate <= 0)
        return 0.0;
    return double(m_player->PlayedSamples()) / m_nRate;
}

double CMp3Engine::Duration() const {
    const CMp3Decoder* playing = Ready() ? m_player->PlayingDecoder() : nullptr;
    if (!playing)
        return 0.0;
    // Exact from the encoder's frame count or a constant rate; the estimate otherwise.
    const CMp3Decoder& d = *playing;
    if (d.TotalSamples() > 0 && m_nRate > 0)
        return double(d.TotalSamples()) / m_nRate;
    return std::max(0, d.m_nDuration.load(std::memory_order_relaxed));
}

std::optional<std::chrono::steady_clock::time_point> CMp3Engine::HeardEnd() const {
    const CMp3Decoder* playing = Ready() && !Ended() ? m_player->PlayingDecoder() : nullptr;
    const auto origin = playing ? m_player->HeardOrigin() : std::nullopt;
    // A file without the encoder's count of samples knows its length once the feeder has
    // read its last frame, some blocks before that is heard.
    const uint64_t length = playing ? playing->LengthSamples() : 0;
    if (!origin || m_nRate <= 0 || length == 0)
        return std::nullopt;
    return *origin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(double(length) / m_nRate));
}

CMp3Decoder* CMp3Engine::SpectrumSource() const {
    return Ready() ? m_player->PlayingDecoder() : nullptr;
}

bool CMp3Engine::QueueNext(const std::string& path) {
    if (!Ready() || Ended())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        m_strAsked = path;
        ++m_nAsked;
        m_bAsked = true;
    }
    if (!m_queuer.joinable())
        m_queuer = std::thread([this] { QueueOnThread(); });
    m_QueueWake.notify_all();
    return true;
}

void CMp3Engine::CancelNext() {
    std::unique_ptr<CMp3Decoder> back;
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        ++m_nAsked; // an open under way is dropped when it ends
        m_bAsked = false;
        if (!Ready())
            return;
        back = m_player->CancelNext();
        if (back)
            m_Paths.pop_back();
    }
}

int CMp3Engine::PlayingTrack() const {
    return Ready() ? m_player->PlayingTrack() : 0;
}

std::string CMp3Engine::PlayingPath() const {
    const int track = PlayingTrack();
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return size_t(track) < m_Paths.size() ? m_Paths[size_t(track)] : std::string();
}

void CMp3Engine::ReleaseRetired() {
    if (Ready())
        m_player->ReleaseRetired();
}

void CMp3Engine::QueueOnThread() {
    std::unique_lock<std::mutex> lock(m_QueueLock);
    for (;;) {
        m_QueueWake.wait(lock, [this] { return m_bQuit || m_bAsked; });
        if (m_bQuit)
            return;
        m_bAsked = false;
        const std::string path = m_strAsked;
        const uint32_t ask = m_nAsked;
        lock.unlock();
        auto next = std::make_unique<CMp3Decoder>();
        next->Open(path.c_str());
        lock.lock();
        // A track the player has started but not yet played out is heard next: what was
        // asked for meanwhile belongs after it, and is asked again once it is heard.
        const bool fed = m_Paths.size() > size_t(m_player->PlayingTrack()) + 1;
        if (!m_bQuit && ask == m_nAsked && !fed) {
            m_Paths.push_back(path); // before the feeder can announce it
            if (!m_player->QueueNext(std::move(next)))
                m_Paths.pop_back();
        }
        // A refused or stale decoder is freed outside the lock.
        lock.unlock();
        next.reset();
        lock.lock();
    }
}
