// The MP3 engine in the engine slot: one CMp3Player, opened (the file's first frames decoded,
// the sound server's stream connected) on the engine's start thread. It cannot move within a
// playing stream: a seek makes a new engine that starts at the sample asked for, with the
// file's frame index when one is ready (exact), else the decoder's estimate.
#pragma once

#include "engine/Mp3Player.h"
#include "engine/OffThreadEngine.h"

#include <memory>
#include <string>

class CMp3Engine final : public COffThreadEngine {
  public:
    // Starts opening `path` at `volume` (0..65535), to play from `startSeconds` on. kEnded
    // is posted from the feeder thread.
    CMp3Engine(std::string path, int volume, EventFn onEvent, double startSeconds = 0.0,
               std::shared_ptr<const CFrameIndex> index = {});
    ~CMp3Engine() override; // joins the start and feeder threads

    double Position() const override;
    double Duration() const override;
    CMp3Decoder* SpectrumSource() const override;
    bool SeekInPlace(double) override { return false; }

  private:
    bool StartOnThread(int volume, bool paused) override;
    void ApplyVolume(int volume) override;
    void ApplyPaused(bool paused) override { m_player->Pause(paused); }
    void Silence() override { m_player->Silence(); }

    std::string m_strPath;
    double m_startSeconds;
    std::shared_ptr<const CFrameIndex> m_index;
    std::unique_ptr<CMp3Player> m_player; // made by the start thread
    int m_nRate = 0;                      // the device's sample rate; 0 without a device
};
