#include "engine/Mp3Engine.h"

#include <algorithm>

CMp3Engine::CMp3Engine(std::string path, int volume, EventFn onEvent)
    : COffThreadEngine(volume, std::move(onEvent)), m_strPath(std::move(path)) {
    Begin();
}

CMp3Engine::~CMp3Engine() {
    Finish();
    if (m_player)
        m_player->Stop();
}

bool CMp3Engine::StartOnThread(int volume) {
    m_player = std::make_unique<CMp3Player>(m_strPath.c_str());
    if (m_player->LastError() != 0)
        return false;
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
    if (!Ready() || m_nRate <= 0)
        return 0.0;
    return double(m_player->PlayedSamples()) / m_nRate;
}

double CMp3Engine::Duration() const {
    if (!Ready() || !m_player->m_pDecoder)
        return 0.0;
    return std::max(0, m_player->m_pDecoder->m_nDuration.load(std::memory_order_relaxed));
}

CMp3Decoder* CMp3Engine::SpectrumSource() const {
    return Ready() ? m_player->m_pDecoder.get() : nullptr;
}
