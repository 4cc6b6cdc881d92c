// The MP3 engine in the engine slot: one CMp3Player, opened (the file's first frames decoded,
// the sound server's stream connected) on the engine's start thread. It cannot move within a
// playing stream: a seek makes a new engine that starts at the sample asked for, with the
// file's frame index when one is ready (exact), else the decoder's estimate.
//
// A next track asked for with QueueNext is opened on the engine's queue thread and queued in
// the player, which joins it to the stream sample-exact; Position, Duration and the spectrum
// source answer for the track being heard.
#pragma once

#include "engine/Mp3Player.h"
#include "engine/OffThreadEngine.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CMp3Engine final : public COffThreadEngine {
  public:
    // Starts opening `path` at `volume` (0..65535), to play from `startSeconds` on. kEnded
    // is posted from the feeder thread.
    CMp3Engine(std::string path, int volume, EventFn onEvent, double startSeconds = 0.0,
               std::shared_ptr<const CFrameIndex> index = {});
    ~CMp3Engine() override; // joins the start and feeder threads

    double Position() const override;
    double Duration() const override;
    // When the track heard began (HeardOrigin) plus its length: the encoder's count of samples
    // (the LAME tag) or, without it, the samples delivered once the last frame is read;
    // nullopt before the length is known.
    std::optional<std::chrono::steady_clock::time_point> HeardEnd() const override;
    CMp3Decoder* SpectrumSource() const override;
    bool SeekInPlace(double) override { return false; }
    bool QueueNext(const std::string& path) override;
    void CancelNext() override;
    int PlayingTrack() const override;
    std::string PlayingPath() const override;
    void ReleaseRetired() override;

  private:
    bool StartOnThread(int volume, bool paused) override;
    void ApplyVolume(int volume) override;
    void ApplyPaused(bool paused) override { m_player->Pause(paused); }
    void Silence() override { m_player->Silence(); }
    void QueueOnThread(); // the queue thread: opens what was asked and queues it

    std::string m_strPath;
    double m_startSeconds;
    std::shared_ptr<const CFrameIndex> m_index;
    std::unique_ptr<CMp3Player> m_player; // made by the start thread
    int m_nRate = 0;                      // the device's sample rate; 0 without a device

    // Between the owner and the queue thread. The queue thread opens m_strAsked and queues it
    // unless m_nAsked moved on meanwhile (a cancel or a newer ask); m_Paths holds the path of
    // each track the player took, by track number.
    mutable std::mutex m_QueueLock;
    std::condition_variable m_QueueWake;
    std::string m_strAsked;
    uint32_t m_nAsked = 0; // counts asks and cancels
    bool m_bAsked = false; // an ask waits for the queue thread
    bool m_bQuit = false;
    std::vector<std::string> m_Paths;
    std::thread m_queuer; // made at the first ask
};
