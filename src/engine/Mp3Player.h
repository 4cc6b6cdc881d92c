// One playback of one MP3 file: the decoder, the wave output and the feeder thread that keeps
// four blocks of a fifteenth of a second queued, refills each block once it has been played,
// and feeds the start of every played block to the track's spectrum analyser.
//
// Threads: construction, Pause, Stop and destruction on the user-interface thread, which
// also calls m_pWaveOut->SetVolume / GetVolume and reads the decoder's shared values and
// m_bEndOfStream. The feeder thread alone decodes, analyses and queues blocks.
//
// Gapless continuation: the owner opens the next file's decoder off its own thread and
// queues it; when the playing stream runs out of PCM, the feeder goes on filling the same
// block from the queued decoder, so the two tracks join sample-exact in one device stream.
// The owner learns from a callback when the first sample of the new track has been played.
#pragma once

#include "engine/FrameIndex.h"
#include "engine/Mp3Decoder.h"
#include "engine/WaveOut.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <vector>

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
    // `paused`: the device's stream is corked before the first block is queued, so nothing is
    // heard until Pause(false), and then at once from the blocks queued meanwhile.
    explicit CMp3Player(const char* path, uint64_t startSample = 0,
                        std::shared_ptr<const CFrameIndex> index = {}, bool paused = false);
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

    // Pauses (true) or resumes (false) what is heard, at once and at the same sample: the
    // device's stream is corked, no block is handed back meanwhile and the feeder sleeps.
    // The decoder's values hold still. Returns whether the device took it (false without a
    // device). User-interface thread; a no-op once Stop has been called.
    bool Pause(bool paused);
    bool Paused() const { return m_bPaused; }

    // The player's error code, else the device's (0x8001; 0x8003 when a block could not be
    // queued or was handed back unplayed), else 0.
    int32_t LastError() const;

    // Called on the feeder thread (the owner posts it to its own thread and must not call
    // into the player from it) each time the first sample of a queued track has been played
    // out, with the track's number: 1 for the first track queued, 2 for the next, in order.
    using TrackCallback = std::function<void(int track)>;
    // Owner's thread, before the first QueueNext; not changed afterwards.
    void SetTrackCallback(TrackCallback callback) { m_TrackCallback = std::move(callback); }

    // Owner's thread. Queues an open decoder to follow the stream without a gap. Accepted
    // (the decoder moved from `next`) only while the feeder runs, nothing else is queued,
    // the playing stream has not yet run out, and the decoder is open at the device's
    // sample rate; otherwise false and `next` is left as it was. The queue holds one
    // decoder: once the feeder has started it, the next one may be queued.
    bool QueueNext(std::unique_ptr<CMp3Decoder>&& next);
    // Owner's thread. Takes back the queued decoder, or null when none is queued (the feeder
    // may already have started it: it is then heard, and announced, as any other).
    std::unique_ptr<CMp3Decoder> CancelNext();
    // The decoder of the track being heard: m_pDecoder until the first queued track's first
    // sample has been played, then that track's. Its band values are the ones the feeder
    // writes; its elapsed seconds count what was decoded (up to four blocks ahead of what
    // was heard), as for a single track. Any thread; valid until Stop (ReleaseRetired frees
    // only the decoders before it).
    CMp3Decoder* PlayingDecoder() const { return m_pPlaying.load(std::memory_order_acquire); }
    // The number of the track being heard (0: the one opened by the constructor).
    int PlayingTrack() const { return m_nTrack.load(std::memory_order_acquire); }
    // Sample frames of the track being heard that have been played out, counted when each
    // block has been played: from the start sample for the constructor's track (0 before its
    // first block), from 0 for a queued track (restarting at its first sample). The silence
    // after the end is not counted.
    uint64_t PlayedSamples() const { return m_nPlayed.load(std::memory_order_relaxed); }
    // When the sample 0 of the track being heard was heard, or would have been (a start inside
    // the track), by the steady clock, from the moment the last block was reported played;
    // nullopt before the first block has been played, or since a pause.
    std::optional<std::chrono::steady_clock::time_point> HeardOrigin() const;
    // Owner's thread, once a track change was announced and nothing (spectrum view) refers to
    // the tracks before it any more: makes m_pDecoder the decoder being heard and frees the
    // ones before it. Not after Stop.
    void ReleaseRetired();

    // The constructor's decoder; replaced only by ReleaseRetired, on the owner's thread. The
    // decoders queued and started after it are freed by ReleaseRetired or with the player.
    std::unique_ptr<CMp3Decoder> m_pDecoder;
    std::unique_ptr<CWaveOut> m_pWaveOut;
    std::atomic<int32_t> m_nError{0};
    // 1 once the block that held the last PCM (of the last track queued) has been played
    // out, or once the device has failed (LastError() is then 0x8003): nothing more will be
    // heard. Set once.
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
    std::mutex m_EndLock; // guards the two below
    std::function<void()> m_onEnd;
    bool m_bEndSignalled = false;

    // Gapless continuation. m_NextLock guards m_pNext, m_Started and m_bFeedEnded: the owner
    // takes it in QueueNext, CancelNext and ReleaseRetired, the feeder when its stream runs
    // out (to start the queued decoder, or to note that nothing follows). Neither side does
    // anything slow under it: decoders are freed after it is released.
    std::mutex m_NextLock;
    std::unique_ptr<CMp3Decoder> m_pNext;                // queued, not started yet
    std::vector<std::unique_ptr<CMp3Decoder>> m_Started; // started after m_pDecoder, in order
    bool m_bFeedEnded = false; // the stream ran out with nothing queued: no more joins
    TrackCallback m_TrackCallback;
    // Written by the feeder when a block has been played; read by anyone.
    std::atomic<CMp3Decoder*> m_pPlaying{nullptr};
    std::atomic<int> m_nTrack{0};
    std::atomic<uint64_t> m_nPlayed{0};
    std::atomic<int64_t> m_nOriginNs{0}; // HeardOrigin in steady clock ns; 0: not known
};
