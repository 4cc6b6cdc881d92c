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
    m_player = std::make_unique<CMp3Player>(m_strPath.c_str(), startSample, m_index);
    if (m_player->LastError() != 0)
        return false;
    // Corked before the first block has been filled: nothing of it is heard.
    if (paused)
        m_player->Pause(true);
    m_nRate = m_player->m_pWaveOut->m_nSampleRate;
    ApplyVolume(volume);
    m_player->SetEndCallback(EndNotifier());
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
    if (!Ready() || !m_player->m_pDecoder)
        return 0.0;
    // Exact from the encoder's frame count or a constant rate; the estimate otherwise.
    const CMp3Decoder& d = *m_player->m_pDecoder;
    if (d.TotalSamples() > 0 && m_nRate > 0)
        return double(d.TotalSamples()) / m_nRate;
    return std::max(0, d.m_nDuration.load(std::memory_order_relaxed));
}

CMp3Decoder* CMp3Engine::SpectrumSource() const {
    return Ready() ? m_player->m_pDecoder.get() : nullptr;
}
