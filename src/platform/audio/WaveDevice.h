// Wave output: plays blocks of PCM through the desktop sound server, one block after
// another, and hands each block back once it has been played.
//
// Contract (who calls what, what may block):
//
//   Open(format, done, context)   any thread. Connects to the sound server and opens a
//                                 playback stream; blocks until the stream is ready or has
//                                 failed (a few milliseconds; bounded). Returns null when
//                                 no server answers or the format is not supported
//                                 (channels 1 or 2, 16 bits signed little-endian,
//                                 8000..48000 Hz). Never starts a server.
//   Write(buffer)                 one thread at a time (the owner's feeder). Queues the
//                                 buffer behind the others and returns at once; never waits
//                                 for the server. The device reads buffer->data until it
//                                 calls done for it, so the owner must neither change nor
//                                 free the data before then. Returns false when the device
//                                 cannot take the buffer (done will then not be called),
//                                 which includes every call once the device has failed.
//   done(context, buffer)         called once per written buffer, in order, on the device's
//                                 own thread, once the server has played the buffer out or
//                                 will within kDoneEarlyNs (never while paused), with
//                                 buffer->failed false and buffer->heardEndNs the moment
//                                 its last sample is heard.
//                                 It may only signal (set a flag, notify a condition
//                                 variable): it must not block, must not call back into the
//                                 device and must not take a lock that is held around a call
//                                 into the device.
//   failure                       when the stream fails or the connection to the server
//                                 drops (the server ended or was killed), the device fails
//                                 for good: done is called at once, in order, for every
//                                 buffer it still holds, with buffer->failed true (those
//                                 buffers were not played, or not to the end), and Write
//                                 refuses every later buffer. The owner learns of the
//                                 failure from the first such done call or refused Write.
//   SetVolume(v) / GetVolume(&v)  any thread, never block. v holds the left volume in its
//                                 low 16 bits and the right volume in its high 16 bits,
//                                 0..65535 each. The volume scales a copy of the samples on
//                                 their way to the server; the buffer's own samples are
//                                 never changed. It applies to buffers not yet sent to the
//                                 server (the server holds about two blocks).
//   Pause(paused)                 any thread but the device's own (the owner's). Pauses
//                                 (corks) or resumes the stream and returns at once, never
//                                 waiting for the server. While paused nothing more is
//                                 played and no done call comes for an unplayed buffer, so
//                                 an owner waiting for one sleeps; buffers may still be
//                                 written. Resuming continues at the very sample where the
//                                 stream stopped. Returns false once the device has failed.
//   destructor                    the opener's thread. Disconnects; buffers not yet played
//                                 are dropped without a done call. Once it returns no done
//                                 call runs or will run, and the device holds no buffer.
//
// Latency: the server-side buffer is kept short (about `latencyBytes`), so that "played"
// follows what is heard.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

struct WaveFormat {
    int channels = 2;
    int sampleRate = 44100;
    int bitsPerSample = 16;
};

// One block handed to the device, like a wave header: the owner keeps it alive until done.
struct WaveBuffer {
    const char* data = nullptr;
    uint32_t length = 0;
    void* user = nullptr; // the owner's back pointer; the device never reads it
    bool failed = false;  // set by the device when it hands the buffer back unplayed
    // Set by the device before done: when the buffer's last sample is heard, in nanoseconds
    // of std::chrono::steady_clock; up to kDoneEarlyNs ahead of the done call.
    int64_t heardEndNs = 0;
};

// How long before the end of a buffer is heard its done call may come: one that ends that
// soon is handed back at a wake-up the device has anyway, not at one of its own.
constexpr int64_t kDoneEarlyNs = 2'000'000;

class WaveDevice {
  public:
    using DoneFn = void (*)(void* context, WaveBuffer* buffer);

    // `latencyBytes`: the server-side buffer to aim for; 0 = two fifteenths of a second.
    static std::unique_ptr<WaveDevice> Open(const WaveFormat& format, DoneFn done, void* context,
                                            uint32_t latencyBytes = 0);

    virtual ~WaveDevice() = default;
    virtual bool Write(WaveBuffer* buffer) = 0;
    virtual bool SetVolume(uint32_t volume) = 0;
    virtual bool GetVolume(uint32_t* volume) = 0;
    virtual bool Pause(bool paused) = 0;

  protected:
    WaveDevice() = default;
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;
};

} // namespace platform
