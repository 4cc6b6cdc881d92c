// The media framework in the engine slot: one CMediaPlayer, whose graph is built and started
// on the engine's start thread (building a graph may load a large MIDI sound font or wait on
// a slow disk).
//
// A next track asked for with QueueNext is handed to the graph, which continues its stream
// with it without a gap when both files decode to one format (QueueNext reads the file's
// header, a few bytes, on the caller's thread); Position and Duration answer for the track
// being heard.
#pragma once

#include "engine/MediaPlayer.h"
#include "engine/OffThreadEngine.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMediaEngine final : public COffThreadEngine {
  public:
    // Starts building the graph for `path` at `volume` (0..65535), to play from
    // `startSeconds` on.
    CMediaEngine(std::string path, int volume, EventFn onEvent, double startSeconds = 0.0);
    // Waits for the build to end (bounded by the graph's own timeouts), then stops and
    // releases the graph.
    ~CMediaEngine() override;

    double Position() const override;
    double Duration() const override;
    // The framework's own seek; false until the start has succeeded.
    bool SeekInPlace(double seconds) override;
    bool QueueNext(const std::string& path) override;
    void CancelNext() override;
    // now + what is left of the track, by the graph's position (the sample heard).
    std::optional<std::chrono::steady_clock::time_point> HeardEnd() const override;
    int PlayingTrack() const override;
    std::string PlayingPath() const override;

  private:
    bool StartOnThread(int volume, bool paused) override;
    void ApplyVolume(int volume) override;
    void ApplyPaused(bool paused) override;
    // Only a graph held at the track's start, which has not played.
    bool ApplyResumeAt(std::chrono::steady_clock::time_point at) override;
    // Nothing more reaches the sink; the graph itself is stopped by the destructor, on the
    // thread that tears the engine down.
    void Silence() override {
        m_player->CancelNext();
        m_player->SetVolume(-10000);
    }

    std::string m_strPath;
    double m_startSeconds;
    std::unique_ptr<CMediaPlayer> m_player;
    bool m_bHeld = false; // started paused at the start and never resumed (engine's lock)
    // The path of each track heard, by track number; added to on a thread of the graph's.
    mutable std::mutex m_PathsLock;
    std::vector<std::string> m_Paths;
};
