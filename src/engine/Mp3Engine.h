// The MP3 engine in the engine slot: one CMp3Player, started at construction.
#pragma once

#include "engine/Mp3Player.h"
#include "engine/PlaybackEngine.h"

#include <memory>

class CMp3Engine final : public CPlaybackEngine {
  public:
    // Opens the file and starts playing (the decoder's open and the device's connection
    // happen here, on the caller's thread). kEnded is posted from the feeder thread.
    CMp3Engine(const char* path, EventFn onEvent);
    ~CMp3Engine() override; // joins the feeder thread

    bool Failed() const override { return m_player->LastError() != 0; }
    void Stop() override { m_player->Silence(); }
    double Position() const override;
    double Duration() const override;
    bool Ended() const override;
    void SetVolume(int volume) override;
    CMp3Decoder* SpectrumSource() const override { return m_player->m_pDecoder.get(); }

    CMp3Player& Player() { return *m_player; }

  private:
    std::unique_ptr<CMp3Player> m_player;
    int m_nRate = 0; // the device's sample rate; 0 without a device
};
