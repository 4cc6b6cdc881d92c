// The media framework in the engine slot: one CMediaPlayer, whose graph is built and started
// on a thread of the engine's own (building a graph may load a large MIDI sound font or wait
// on a slow disk), so the caller never waits for it. Until the start has finished, the engine
// answers as one not yet playing; the result comes as kStarted or kStartFailed.
#pragma once

#include "engine/MediaPlayer.h"
#include "engine/PlaybackEngine.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CMediaEngine final : public CPlaybackEngine {
  public:
    // Starts building the graph for `path` at `volume` (0..65535).
    CMediaEngine(std::string path, int volume, EventFn onEvent);
    // Waits for the build to end (bounded by the graph's own timeouts), then stops and
    // releases the graph.
    ~CMediaEngine() override;

    bool Failed() const override { return m_nState.load(std::memory_order_acquire) == kFailed; }
    bool Starting() const override { return m_nState.load(std::memory_order_acquire) == kBuilding; }
    void Stop() override;
    double Position() const override;
    double Duration() const override;
    bool Ended() const override { return m_pEnded->load(std::memory_order_relaxed) != 0; }
    void SetVolume(int volume) override;
    // The framework's own key-frame seek; false while the start is under way.
    bool SetCurrentPosition(double seconds);

  private:
    enum { kBuilding, kPlaying, kFailed };
    void Build(const std::string& path);
    // The player, once the start has ended; null before (the builder thread owns it then).
    CMediaPlayer* Ready() const;

    std::unique_ptr<CMediaPlayer> m_player;
    std::atomic<int32_t> m_nState{kBuilding};       // released by the builder once it is done
    std::shared_ptr<std::atomic<int32_t>> m_pEnded; // set by the framework's threads
    EventFn m_onEvent;
    std::mutex m_Lock; // guards the two below between the caller and the builder
    int m_nVolume;
    bool m_bStopped = false;
    std::thread m_builder;
};
