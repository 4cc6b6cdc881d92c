// WaveDevice over libpulse: one context and one playback stream per device, driven by a
// threaded main loop (the device's own thread, on which every libpulse callback and every
// done call runs).
//
// Locks: the main loop's lock serialises libpulse calls; callbacks run with it held, Write
// and the destructor take it. m_state guards this object's fields (all but m_volume) and is
// always taken inside the main loop's lock, never the other way round, and never across a
// wait. (libpulse's own lock is not visible to ThreadSanitizer; m_state is.)
//
// Write only appends to a fixed ring and wakes the loop; the loop's thread copies (scaled by
// the volume) what the server asks for. A buffer then moves through the queue in two steps:
// it is *sent* once all its bytes have been written to the server (its end is then known as a byte
// offset of the stream), and *played* once the stream's playback position has passed that end,
// or will within kDoneEarlyNs when the loop is awake anyway. The position comes from
// libpulse's interpolated clock, checked by a timer that is armed for the moment the oldest
// buffer should end; an underflow means everything sent has been played.
// When the stream or the connection fails, every buffer still queued is handed back at once,
// marked failed, and the device takes no more.
#include "platform/audio/WaveDevice.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// A local server answers in milliseconds; one that has not answered within a second is taken
// as not answering (it may have been stopped), and the track fails as without a server.
constexpr pa_usec_t kConnectTimeout = 1 * PA_USEC_PER_SEC;
// Without a clock yet, or for a buffer partly sent, the queue is looked at this often.
constexpr pa_usec_t kMaxPoll = 30 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kMinPoll = 2 * PA_USEC_PER_MSEC;
// With the clock running, the timer is armed for the moment the oldest buffer ends (the
// clock is interpolated between the server's reports, so that moment is known well ahead);
// should the clock have fallen behind meanwhile, the timer is armed again for the rest.
constexpr pa_usec_t kMaxWait = 1 * PA_USEC_PER_SEC;

// Runs once on the main loop's thread: it refills the server's short buffer, so it gets the
// highest priority the process may take (real-time if permitted, else the lowest nice
// value), like a sound system's own thread. Failure is silent.
void RaisePriorityOfThisThread(pa_mainloop_api*, void*) {
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0)
        return;
    const pid_t tid = pid_t(syscall(SYS_gettid));
    for (int nice = -20; nice < 0; ++nice)
        if (setpriority(PRIO_PROCESS, id_t(tid), nice) == 0)
            return;
}

class PulseWaveDevice final : public WaveDevice {
  public:
    PulseWaveDevice(DoneFn done, void* context) : m_done(done), m_context(context) {}
    ~PulseWaveDevice() override;

    bool Start(const WaveFormat& format, uint32_t latencyBytes);
    bool Write(WaveBuffer* buffer) override;
    bool SetVolume(uint32_t volume) override {
        m_volume.store(volume, std::memory_order_relaxed);
        return true;
    }
    bool GetVolume(uint32_t* volume) override {
        if (!volume)
            return false;
        *volume = m_volume.load(std::memory_order_relaxed);
        return true;
    }
    bool Pause(bool paused) override;

  private:
    struct Entry {
        WaveBuffer* buffer;
        uint64_t end; // stream byte offset just past the buffer; valid once sent
    };
    // Write never allocates: the queue is a fixed ring. The player keeps four buffers in it.
    static constexpr size_t kQueue = 32;

    static void OnContextState(pa_context* c, void* self);
    static void OnStreamState(pa_stream* s, void* self);
    static void OnWritable(pa_stream* s, size_t nbytes, void* self);
    static void OnUnderflow(pa_stream* s, void* self);
    static void OnStarted(pa_stream* s, void* self);
    static void OnQueued(pa_mainloop_api* api, pa_defer_event* e, void* self);
    static void OnTimer(pa_mainloop_api* api, pa_time_event* e, const struct timeval* tv,
                        void* self);

    size_t Count() const { return m_tail - m_head; }
    Entry& At(size_t i) { return m_queue[i % kQueue]; }
    void Send(); // writes queued bytes while the server wants them
    // Done calls for every buffer ending up to `upTo`; the stream's clock stands at `played`
    // at `nowNs` (steady clock).
    void Retire(uint64_t upTo, uint64_t played, int64_t nowNs);
    void CheckPlayed();     // reads the clock, retires, re-arms the timer
    void Arm(pa_usec_t at); // the timer for `at` (PA_USEC_INVALID: off)
    void CopyScaled(char* dst, const char* src, size_t bytes) const;
    void FailIfGone(); // hands every queued buffer back once the stream or server is gone
    bool WaitUntil(bool (*ready)(PulseWaveDevice*));

    using Guard = std::lock_guard<std::mutex>;

    DoneFn m_done;
    void* m_context;
    std::mutex m_state;
    std::atomic<uint32_t> m_volume{0xFFFFFFFFu};

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_ctx = nullptr;
    pa_stream* m_stream = nullptr;
    pa_time_event* m_timer = nullptr;
    pa_usec_t m_armedFor = PA_USEC_INVALID; // when m_timer fires next
    pa_defer_event* m_queued = nullptr;     // enabled by Write: Send runs on the loop's thread
    pa_time_event* m_deadline = nullptr;
    bool m_timedOut = false;
    pa_sample_spec m_spec{};
    size_t m_frameBytes = 4;

    std::array<Entry, kQueue> m_queue{};
    size_t m_head = 0;       // oldest buffer not yet played
    size_t m_sendIndex = 0;  // first buffer not completely sent
    size_t m_tail = 0;       // one past the newest buffer
    size_t m_sendOffset = 0; // bytes of m_queue[m_sendIndex] already sent
    uint64_t m_written = 0;  // bytes written to the server since the stream began
    uint64_t m_drained = 0;  // at the last underflow everything up to here had been played
    bool m_needTrigger = false;
    bool m_playing = false; // the server plays the stream (since its start or the last underflow)
    bool m_running = false; // Start succeeded: a failure from now on is reported
    bool m_failed = false;  // the stream or the connection failed; nothing more is taken
    bool m_paused = false;  // corked: the clock stands, so the timer is not armed
};

PulseWaveDevice::~PulseWaveDevice() {
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    {
        Guard guard(m_state);
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        if (m_timer)
            api->time_free(m_timer);
        if (m_queued)
            api->defer_free(m_queued);
        if (m_deadline)
            api->time_free(m_deadline);
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
            pa_stream_set_started_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_ctx) {
            pa_context_set_state_callback(m_ctx, nullptr, nullptr);
            pa_context_disconnect(m_ctx);
            pa_context_unref(m_ctx);
        }
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseWaveDevice::OnContextState(pa_context*, void* self) {
    auto* d = static_cast<PulseWaveDevice*>(self);
    d->FailIfGone();
    pa_threaded_mainloop_signal(d->m_loop, 0);
}

void PulseWaveDevice::OnStreamState(pa_stream*, void* self) {
    auto* d = static_cast<PulseWaveDevice*>(self);
    d->FailIfGone();
    pa_threaded_mainloop_signal(d->m_loop, 0);
}

void PulseWaveDevice::FailIfGone() {
    Guard guard(m_state);
    if (!m_running || m_failed)
        return;
    const bool gone = !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_ctx)) ||
                      !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
    if (!gone)
        return;
    m_failed = true;
    Arm(PA_USEC_INVALID);
    while (m_head < m_tail) {
        WaveBuffer* b = At(m_head).buffer;
        ++m_head;
        b->failed = true;
        m_done(m_context, b);
    }
    m_sendIndex = m_tail;
    m_sendOffset = 0;
}

void PulseWaveDevice::OnWritable(pa_stream*, size_t, void* self) {
    auto* d = static_cast<PulseWaveDevice*>(self);
    Guard guard(d->m_state);
    d->Send();
}

void PulseWaveDevice::OnQueued(pa_mainloop_api* api, pa_defer_event* e, void* self) {
    auto* d = static_cast<PulseWaveDevice*>(self);
    Guard guard(d->m_state);
    api->defer_enable(e, 0);
    d->Send();
}

void PulseWaveDevice::OnStarted(pa_stream*, void* self) {
    auto* d = static_cast<PulseWaveDevice*>(self);
    Guard guard(d->m_state);
    d->m_playing = true;
    d->m_needTrigger = false;
}

void PulseWaveDevice::OnUnderflow(pa_stream*, void* self) {
    auto* d = static_cast<PulseWaveDevice*>(self);
    Guard guard(d->m_state);
    d->m_playing = false;
    d->m_drained = d->m_written;
    d->CheckPlayed();
}

void PulseWaveDevice::OnTimer(pa_mainloop_api*, pa_time_event* e, const struct timeval*,
                              void* self) {
    auto* d = static_cast<PulseWaveDevice*>(self);
    Guard guard(d->m_state);
    if (e == d->m_deadline) {
        d->m_timedOut = true;
        pa_threaded_mainloop_signal(d->m_loop, 0);
        return;
    }
    d->m_armedFor = PA_USEC_INVALID; // a fired timer is off until armed again
    d->CheckPlayed();
}

// Waits (main loop lock held) until `ready` or a failure; false on failure or timeout.
bool PulseWaveDevice::WaitUntil(bool (*ready)(PulseWaveDevice*)) {
    for (;;) {
        pa_context_state_t cs = pa_context_get_state(m_ctx);
        if (!PA_CONTEXT_IS_GOOD(cs))
            return false;
        if (m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            return false;
        if (ready(this))
            return true;
        {
            Guard guard(m_state);
            if (m_timedOut)
                return false;
        }
        pa_threaded_mainloop_wait(m_loop);
    }
}

bool PulseWaveDevice::Start(const WaveFormat& format, uint32_t latencyBytes) {
    m_spec.format = PA_SAMPLE_S16LE;
    m_spec.channels = uint8_t(format.channels);
    m_spec.rate = uint32_t(format.sampleRate);
    m_frameBytes = pa_frame_size(&m_spec);
    if (latencyBytes == 0)
        latencyBytes = uint32_t(2 * (format.sampleRate / 15) * m_frameBytes);

    if (!(m_loop = pa_threaded_mainloop_new()))
        return false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    if (!(m_ctx = pa_context_new(api, "Melodeck")))
        return false;
    pa_context_set_state_callback(m_ctx, OnContextState, this);
    // Never spawn a server: without one the player stays silent.
    if (pa_context_connect(m_ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;

    pa_threaded_mainloop_lock(m_loop);
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_unlock(m_loop);
        return false;
    }
    pa_mainloop_api_once(api, RaisePriorityOfThisThread, nullptr);
    {
        Guard guard(m_state);
        m_deadline =
            pa_context_rttime_new(m_ctx, pa_rtclock_now() + kConnectTimeout, OnTimer, this);
    }
    bool ok = WaitUntil(
        [](PulseWaveDevice* d) { return pa_context_get_state(d->m_ctx) == PA_CONTEXT_READY; });
    if (ok) {
        Guard guard(m_state);
        m_stream = pa_stream_new(m_ctx, "Melodeck", &m_spec, nullptr);
        ok = m_stream != nullptr;
    }
    if (ok) {
        pa_stream_set_state_callback(m_stream, OnStreamState, this);
        pa_stream_set_write_callback(m_stream, OnWritable, this);
        pa_stream_set_underflow_callback(m_stream, OnUnderflow, this);
        pa_stream_set_started_callback(m_stream, OnStarted, this);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = latencyBytes;
        attr.prebuf = uint32_t(-1);
        // The server asks for more once half the buffer (a block, for the player) has been
        // played, not every few milliseconds: one wake-up of this thread per block.
        attr.minreq = latencyBytes / 2;
        attr.fragsize = uint32_t(-1);
        auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                       PA_STREAM_AUTO_TIMING_UPDATE);
        ok = pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) == 0 &&
             WaitUntil([](PulseWaveDevice* d) {
                 return pa_stream_get_state(d->m_stream) == PA_STREAM_READY;
             });
    }
    bool started = false;
    {
        Guard guard(m_state);
        if (m_deadline) {
            api->time_free(m_deadline);
            m_deadline = nullptr;
        }
        if (ok)
            m_timer = pa_context_rttime_new(m_ctx, PA_USEC_INVALID, OnTimer, this);
        if (ok && (m_queued = api->defer_new(api, OnQueued, this)))
            api->defer_enable(m_queued, 0);
        started = ok && m_timer && m_queued;
        m_running = started;
        // Whatever the server asked for while the stream was being connected.
        if (started)
            Send();
    }
    pa_threaded_mainloop_unlock(m_loop);
    return started;
}

bool PulseWaveDevice::Write(WaveBuffer* buffer) {
    if (!buffer || (buffer->length && !buffer->data))
        return false;
    pa_threaded_mainloop_lock(m_loop);
    bool ok = false;
    {
        Guard guard(m_state);
        ok = !m_failed && Count() < kQueue && m_stream &&
             pa_stream_get_state(m_stream) == PA_STREAM_READY;
        if (ok) {
            buffer->failed = false;
            m_queue[m_tail % kQueue] = Entry{buffer, 0};
            ++m_tail;
            // The copy to the server happens on the loop's thread: the caller (a feeder at
            // real-time priority) neither copies nor allocates here. The loop is woken only
            // when the server waits for bytes now; otherwise its next request sends them
            // (in steady play the server holds two blocks and asks for the next itself).
            if (pa_stream_writable_size(m_stream) >= m_frameBytes || m_needTrigger)
                pa_threaded_mainloop_get_api(m_loop)->defer_enable(m_queued, 1);
        }
    }
    pa_threaded_mainloop_unlock(m_loop);
    return ok;
}

bool PulseWaveDevice::Pause(bool paused) {
    pa_threaded_mainloop_lock(m_loop);
    bool ok = false;
    {
        Guard guard(m_state);
        ok = !m_failed && m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY;
        if (ok && paused != m_paused) {
            // The server answers on the loop's thread; nothing here waits for it. Corked, the
            // stream's clock stands still, so no buffer is retired and nothing is polled.
            pa_operation* op = pa_stream_cork(m_stream, paused ? 1 : 0, nullptr, nullptr);
            ok = op != nullptr;
            if (ok) {
                pa_operation_unref(op);
                m_paused = paused;
                CheckPlayed();
            }
        }
    }
    pa_threaded_mainloop_unlock(m_loop);
    return ok;
}

void PulseWaveDevice::CopyScaled(char* dst, const char* src, size_t bytes) const {
    uint32_t v = m_volume.load(std::memory_order_relaxed);
    if (v == 0xFFFFFFFFu) {
        std::memcpy(dst, src, bytes);
        return;
    }
    const int32_t gain[2] = {int32_t(v & 0xFFFF), int32_t(v >> 16)};
    const size_t channels = m_spec.channels;
    // Bytes are copied as little-endian samples; the stream is S16LE whatever the host.
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        int32_t s = int16_t(uint16_t(uint8_t(src[i])) | uint16_t(uint8_t(src[i + 1])) << 8);
        int32_t g = gain[channels == 2 ? (i / 2) & 1 : 0];
        int32_t out = s * g / 65535;
        dst[i] = char(out & 0xFF);
        dst[i + 1] = char((out >> 8) & 0xFF);
    }
}

void PulseWaveDevice::Send() {
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    bool sent = false;
    size_t want = pa_stream_writable_size(m_stream);
    while (m_sendIndex < m_tail && want >= m_frameBytes) {
        Entry& e = At(m_sendIndex);
        size_t left = e.buffer->length - m_sendOffset;
        size_t n = std::min(left, want);
        n -= n % m_frameBytes;
        if (n == 0 && left >= m_frameBytes)
            break;
        if (n > 0) {
            void* dst = nullptr;
            size_t room = n;
            if (pa_stream_begin_write(m_stream, &dst, &room) < 0 || !dst)
                break;
            n = std::min(n, room);
            n -= n % m_frameBytes;
            if (n == 0) {
                pa_stream_cancel_write(m_stream);
                break;
            }
            CopyScaled(static_cast<char*>(dst), e.buffer->data + m_sendOffset, n);
            if (pa_stream_write(m_stream, dst, n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                break;
            m_sendOffset += n;
            m_written += n;
            want -= n;
            sent = true;
        }
        // A buffer whose length is not a whole number of frames ends at its last whole frame.
        if (e.buffer->length - m_sendOffset < m_frameBytes) {
            e.end = m_written;
            ++m_sendIndex;
            m_sendOffset = 0;
        }
    }
    if (sent && !m_playing)
        m_needTrigger = true;
    // With nothing more to send, start playback even if less than the prebuffer was written
    // (a short last buffer must still be played). Only a stream that waits for its prebuffer
    // needs this: a trigger also restarts the client's timing updates at their fastest rate,
    // which in steady play would wake this thread many times a block.
    if (m_sendIndex == m_tail && m_needTrigger) {
        m_needTrigger = false;
        if (pa_operation* op = pa_stream_trigger(m_stream, nullptr, nullptr))
            pa_operation_unref(op);
    }
    CheckPlayed();
}

void PulseWaveDevice::Retire(uint64_t upTo, uint64_t played, int64_t nowNs) {
    const double nsPerByte = 1e9 / double(uint64_t(m_spec.rate) * m_frameBytes);
    while (m_head < m_sendIndex && At(m_head).end <= upTo) {
        const Entry& e = At(m_head);
        WaveBuffer* b = e.buffer;
        ++m_head;
        b->heardEndNs = nowNs + int64_t((double(e.end) - double(played)) * nsPerByte);
        m_done(m_context, b);
    }
}

void PulseWaveDevice::CheckPlayed() {
    if (!m_stream || !m_timer)
        return;
    uint64_t played = m_drained;
    pa_usec_t t = 0;
    bool haveClock = pa_stream_get_time(m_stream, &t) == 0;
    if (haveClock)
        played = std::max<uint64_t>(played, pa_usec_to_bytes(t, &m_spec));
    const int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    // The server asks for more a moment before a buffer ends (under a millisecond on its
    // null sink): a buffer that ends that soon is retired at the request's wake-up instead
    // of at a timer of its own. Corked, the clock stands, and nothing ends early.
    const uint64_t early =
        haveClock && !m_paused ? pa_usec_to_bytes(kDoneEarlyNs / 1000, &m_spec) : 0;
    Retire(played + early, played, nowNs);

    pa_usec_t wait = PA_USEC_INVALID;
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY || m_paused) {
        // The server has gone, or the stream is corked: nothing more is played until it is
        // resumed, so nothing is polled for.
    } else if (m_head < m_sendIndex) {
        wait = kMaxPoll;
        uint64_t end = At(m_head).end;
        if (haveClock && end > played)
            wait =
                std::clamp<pa_usec_t>(pa_bytes_to_usec(end - played, &m_spec), kMinPoll, kMaxWait);
    } else if (m_head < m_tail) {
        wait = kMaxPoll; // partly sent: the write callback moves it on, this is a safety net
    }
    Arm(wait == PA_USEC_INVALID ? PA_USEC_INVALID : pa_rtclock_now() + wait);
}

void PulseWaveDevice::Arm(pa_usec_t at) {
    // Every callback looks at the queue again, mostly to find the same moment give or take
    // the clock's jitter, and each move of the timer wakes the loop once more. A timer set
    // up to this much later than needed is left as it is; one that would fire before the
    // moment is moved, or it would only find the buffer still playing and poll again.
    constexpr pa_usec_t kSlack = 500;
    if (at == m_armedFor)
        return;
    if (at != PA_USEC_INVALID && m_armedFor != PA_USEC_INVALID && at < m_armedFor &&
        m_armedFor - at <= kSlack)
        return;
    m_armedFor = at;
    pa_context_rttime_restart(m_ctx, m_timer, at);
}

} // namespace

std::unique_ptr<WaveDevice> WaveDevice::Open(const WaveFormat& format, DoneFn done, void* context,
                                             uint32_t latencyBytes) {
    if (!done || format.bitsPerSample != 16 || format.channels < 1 || format.channels > 2 ||
        format.sampleRate < 8000 || format.sampleRate > 48000)
        return nullptr;
    auto dev = std::make_unique<PulseWaveDevice>(done, context);
    if (!dev->Start(format, latencyBytes))
        return nullptr;
    return dev;
}

} // namespace platform
