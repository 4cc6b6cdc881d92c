// The wave output of one MP3 playback: the device (platform/audio/WaveDevice.h) and the four
// output blocks that the feeder thread of CMp3Player rotates through it.
//
// Threads: construction, SetVolume, GetVolume, Pause, Shutdown and destruction on the
// user-interface thread; Write on the feeder thread (after the player's initial fill, which also
// runs there); WaveOutProc on the device's thread, where it only signals the finished block's
// event. Shutdown runs only once the feeder thread has been joined.
#pragma once

#include "platform/audio/WaveDevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// Auto-reset events of the blocks of one device, waited on together (any one of them).
// Lock: m_Lock guards m_nSignalled and m_bCancelled; it is held only for a few instructions,
// never around a call into the device or the decoder.
class CBlockEvents {
  public:
    // Signals event i (0..31). Any thread; never blocks for long.
    void Set(int i);
    // Waits until an event is signalled and resets it; returns the lowest signalled index,
    // or -1 once Cancel has been called.
    int WaitAny();
    // Wakes every waiter for good; WaitAny returns -1 from now on.
    void Cancel();

  private:
    std::mutex m_Lock;
    std::condition_variable m_Cond;
    uint32_t m_nSignalled = 0;
    bool m_bCancelled = false;
};

struct WaveBlock {
    static constexpr uint32_t kCapacity = 384000;

    // Set on the device's thread once the device has played the block.
    struct Event {
        CBlockEvents* group = nullptr;
        int index = 0;
        void Set() const { group->Set(index); }
    };

    platform::WaveBuffer m_Header; // user points back at this block
    Event m_hEvent;
    int32_t m_bQueued = 0;   // 1 once queued on the device
    uint32_t m_dwLength = 0; // PCM bytes in m_Data
    // Left unfilled: a block holds 1/15 s, a few pages of this, and zeroing all four would
    // cost every track start 1.5 MB of page faults.
    char m_Data[kCapacity];
};

class CWaveOut {
  public:
    static constexpr int kBlocks = 4;

    // Error codes of m_nError.
    static constexpr int32_t kErrOpen = 0x8001;  // the device could not be opened
    static constexpr int32_t kErrWrite = 0x8003; // a block could not be queued or played
    static constexpr int32_t kErrClose = 0x8005; // closing the device failed

    // Opens the device with this format; on failure m_nError = 0x8001 and nothing plays.
    CWaveOut(int channels, int sampleRate, int bitsPerSample);
    ~CWaveOut(); // Shutdown: the device owns no block once the blocks' memory is freed
    CWaveOut(const CWaveOut&) = delete;
    CWaveOut& operator=(const CWaveOut&) = delete;

    // 0 on success or when already open, -1 when the device cannot be opened.
    int Open(int channels, int sampleRate, int bitsPerSample);
    // Queues m_dwLength bytes of the block; returns at once. 0 (also when the device is not
    // open, doing nothing) or -1 with m_nError = 0x8003.
    int Write(WaveBlock* block);
    // Closes the device; blocks still queued are dropped. 0, or -1 with m_nError = 0x8005.
    int Close();
    void Shutdown();

    // volume 0..65535 for both channels; 1 on success, 0 when there is no device.
    int SetVolume(uint32_t volume);
    // The right channel's volume, 0..65535; 1 on success, 0 when there is no device.
    int GetVolume(uint32_t* volume);
    // Pauses (true) or resumes (false) the device at the sample it has reached; returns at
    // once. While paused no block is handed back, so the feeder sleeps in WaitAny. 1 on
    // success, 0 when there is no device or it has failed. User-interface thread.
    int Pause(bool paused);

    // The device's done call: signals the block's event; a block handed back unplayed
    // (m_Header.failed: the device failed) also sets m_nError = 0x8003.
    static void WaveOutProc(void* context, platform::WaveBuffer* header);

    std::atomic<int32_t> m_bOpen{0};
    std::atomic<int32_t> m_nError{0};
    int32_t m_nChannels = 0;
    int32_t m_nSampleRate = 0;
    int32_t m_nBitsPerSample = 0;
    CBlockEvents m_Events;
    WaveBlock m_Blocks[kBlocks];
    std::unique_ptr<platform::WaveDevice> m_hWaveOut;
};
