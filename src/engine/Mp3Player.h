// One playback of one MP3 file: the decoder, the wave output and the feeder thread that keeps
// four blocks of a fifteenth of a second queued, refills each block once it has been played,
// and feeds the start of every played block to the track's spectrum analyser.
//
// Threads: construction, Pause, Stop and destruction on the user-interface thread, which
// also calls m_pWaveOut->SetVolume / GetVolume and reads the decoder's shared values and
// m_bEndOfStream. The feeder thread alone decodes, analyses and queues blocks.
#pragma once

#include "engine/FrameIndex.h"
#include "engine/Mp3Decoder.h"
#include "engine/WaveOut.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>

class CMp3Player {
  public:
    static constexpr int32_t kErrOpenFile = 0x8000; // the decoder could not open the file

    // Opens the file and starts playing at once, from output sample `startSample` (per
    // channel; 0 is the track's start): the decoder is moved there before the feeder
    // starts, through `index` when one is given (exact for any bit rate), else as
    // CMp3Decoder::Seek says. Elapsed time and the decoder's Position() count from there.
    // From a start at or past the end only silence is queued, and the stream ends (as a
    // track's end does) once the first block has been played. When the file cannot be
    // opened, m_nError is 0x8000 and neither a device nor a thread exists; when the device
    // cannot be opened, m_pWaveOut->m_nError is 0x8001 and no thread runs (the track is
    // silent).
    explicit CMp3Player(const char* path, uint64_t startSample = 0,
                        std::shared_ptr<const CFrameIndex> index = {});
    ~CMp3Player(); // stops first if Stop was not called
    CMp3Player(const CMp3Player&) = delete;
    CMp3Player& operator=(const CMp3Player&) = delete;

    // Silence at once: from this call on the feeder thread queues nothing and writes no band
    // value, and the device is closed, which drops the blocks still queued. The thread is
    // left to Stop. Never waits for the thread. Same thread as Stop.
    void Silence();
    // Silence, then joins the thread (a decoding step already under way, bounded, finishes
    // unused) and frees the decoder. Never waits for queued sound to play out. Calling it
    // again does nothing.
    void Stop();

    // Called once, on the feeder thread (or here when the end came before), when
    // m_bEndOfStream is set, unless the player was silenced first. It must only signal (post
    // a message): it runs under a lock that Silence and Stop take.
    void SetEndCallback(std::function<void()> onEnd);

    // Sample frames of the file played out by the device so far (not the silence after the
    // end). Any thread.
    int64_t PlayedSamples() const { return m_nPlayedSamples.load(std::memory_order_relaxed); }

    // Pauses (true) or resumes (false) what is heard, at once and at the same sample: the
    // device's stream is corked, no block is handed back meanwhile and the feeder sleeps.
    // The decoder's values hold still. Returns whether the device took it (false without a
    // device). User-interface thread; a no-op once Stop has been called.
    bool Pause(bool paused);
    bool Paused() const { return m_bPaused; }

    // The player's error code, else the device's (0x8001; 0x8003 when a block could not be
    // queued or was handed back unplayed), else 0.
    int32_t LastError() const;

    std::unique_ptr<CMp3Decoder> m_pDecoder;
    std::unique_ptr<CWaveOut> m_pWaveOut;
    std::atomic<int32_t> m_nError{0};
    // 1 once the block that held the file's last PCM has been played out, or once the device
    // has failed (LastError() is then 0x8003): nothing more will be heard. Set once.
    std::atomic<int32_t> m_bEndOfStream{0};

  private:
    static void* FeederThreadProc(void* player);
    void Feed();
    void SignalEnd(); // sets m_bEndOfStream and calls the end callback once
    bool Stopping() const { return m_bStopping.load(std::memory_order_relaxed) != 0; }

    pthread_t m_hThread{};
    bool m_bThread = false;
    bool m_bStopped = false;
    bool m_bPaused = false;
    bool m_bRealtime = false; // the thread was created with a real-time policy
    // Set under m_StopLock; the feeder checks it under the same lock right before queuing a
    // block or writing band values, so neither can happen after Stop has set it.
    std::atomic<int32_t> m_bStopping{0};
    std::mutex m_StopLock;
    std::atomic<int64_t> m_nPlayedSamples{0};
    std::mutex m_EndLock; // guards the two below
    std::function<void()> m_onEnd;
    bool m_bEndSignalled = false;
};
