#include "engine/Mp3Engine.h"

#include <algorithm>

CMp3Engine::CMp3Engine(const char* path, EventFn onEvent)
    : m_player(std::make_unique<CMp3Player>(path)) {
    if (m_player->m_pWaveOut)
        m_nRate = m_player->m_pWaveOut->m_nSampleRate;
    if (onEvent)
        m_player->SetEndCallback([onEvent] { onEvent(Event::kEnded); });
}

CMp3Engine::~CMp3Engine() {
    m_player->Stop();
}

double CMp3Engine::Position() const {
    if (m_nRate <= 0)
        return 0.0;
    return double(m_player->PlayedSamples()) / m_nRate;
}

double CMp3Engine::Duration() const {
    const CMp3Decoder* decoder = m_player->m_pDecoder.get();
    if (!decoder)
        return 0.0;
    return std::max(0, decoder->m_nDuration.load(std::memory_order_relaxed));
}

bool CMp3Engine::Ended() const {
    return m_player->m_bEndOfStream.load(std::memory_order_relaxed) == 1 ||
           m_player->LastError() != 0;
}

void CMp3Engine::SetVolume(int volume) {
    if (m_player->m_pWaveOut)
        m_player->m_pWaveOut->SetVolume(static_cast<uint32_t>(std::clamp(volume, 0, kVolumeMax)));
}
