// The MP3 engine in the engine slot: one CMp3Player, opened (the file's first frames decoded,
// the sound server's stream connected) on the engine's start thread.
#pragma once

#include "engine/Mp3Player.h"
#include "engine/OffThreadEngine.h"

#include <memory>
#include <string>

class CMp3Engine final : public COffThreadEngine {
  public:
    // Starts opening `path` at `volume` (0..65535). kEnded is posted from the feeder thread.
    CMp3Engine(std::string path, int volume, EventFn onEvent);
    ~CMp3Engine() override; // joins the start and feeder threads

    double Position() const override;
    double Duration() const override;
    CMp3Decoder* SpectrumSource() const override;

  private:
    bool StartOnThread(int volume) override;
    void ApplyVolume(int volume) override;
    void Silence() override { m_player->Silence(); }

    std::string m_strPath;
    std::unique_ptr<CMp3Player> m_player; // made by the start thread
    int m_nRate = 0;                      // the device's sample rate; 0 without a device
};
