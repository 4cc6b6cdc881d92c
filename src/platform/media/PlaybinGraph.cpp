// The media graph over GStreamer's playbin: audio to the desktop's sound server
// (pulsesink), never a video window, MIDI through fluidsynth with the General MIDI sound
// font at its installed path and a gain that plays it as loud as other music.
//
// Threads: the interface is called on the user-interface thread. Bus messages are handled
// synchronously on the streaming threads that post them (nothing queues up on the bus, and no
// main loop is needed); they only set the flags below and wake a waiting RenderFile.
#include "platform/media/MediaGraph.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <gst/gst.h>
#include <mutex>

namespace media {

namespace {

const char* const kSoundFonts[] = {"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                   "/usr/share/sounds/sf2/default-GM.sf2"};
// Building a graph for a MIDI file loads a 140 MB sound font: allow for a slow disk, but
// give up on a graph that has posted nothing for a while.
constexpr int kRenderTimeoutMs = 10000;
constexpr int kQuietTimeoutMs = 2500;
// The synthesizer's master gain. The library's 0.2 plays a piano line at velocity 100 near
// -38 dBFS RMS, some 30 dB below other music; 0.6 brings it to about -28 dBFS and leaves a
// dense tutti (23 notes of nine instruments at velocity 80) below -2 dBFS at its peaks.
constexpr double kSynthGain = 0.6;
constexpr guint kPlayFlagAudio = 0x2;
constexpr guint kPlayFlagSoftVolume = 0x10;

std::atomic<int32_t> g_liveGraphs{0};

// Gives every fluidsynth decoder playbin creates the installed sound font and our gain.
void OnElementSetup(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || std::strcmp(gst_plugin_feature_get_name(factory), "fluiddec") != 0)
        return;
    g_object_set(element, "synth-gain", kSynthGain, nullptr);
    for (const char* font : kSoundFonts) {
        if (g_file_test(font, G_FILE_TEST_IS_REGULAR)) {
            g_object_set(element, "soundfont", font, nullptr);
            return;
        }
    }
}

class PlaybinGraph final : public IGraphBuilder,
                           public IMediaControl,
                           public IMediaEvent,
                           public IMediaSeeking,
                           public IBasicAudio {
  public:
    static PlaybinGraph* Make() {
        if (!MediaStarted())
            return nullptr;
        GstElement* playbin = gst_element_factory_make("playbin", nullptr);
        GstElement* audio = gst_element_factory_make("pulsesink", nullptr);
        GstElement* video = gst_element_factory_make("fakesink", nullptr);
        if (!playbin || !audio || !video) {
            for (GstElement* e : {playbin, audio, video})
                if (e)
                    gst_object_unref(gst_object_ref_sink(e));
            return nullptr;
        }
        // Audio only: a video stream is never decoded, so no window can open.
        g_object_set(playbin, "audio-sink", audio, "video-sink", video, "flags",
                     kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
        g_signal_connect(playbin, "element-setup", G_CALLBACK(OnElementSetup), nullptr);
        return new PlaybinGraph(playbin);
    }

    // IUnknown
    bool QueryInterface(Iid iid, void** out) override {
        if (!out)
            return false;
        switch (iid) {
        case Iid::GraphBuilder:
            *out = static_cast<IGraphBuilder*>(this);
            break;
        case Iid::MediaControl:
            *out = static_cast<IMediaControl*>(this);
            break;
        case Iid::MediaEvent:
            *out = static_cast<IMediaEvent*>(this);
            break;
        case Iid::MediaSeeking:
            *out = static_cast<IMediaSeeking*>(this);
            break;
        case Iid::BasicAudio:
            *out = static_cast<IBasicAudio*>(this);
            break;
        default:
            *out = nullptr;
            return false;
        }
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override {
        int32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return static_cast<uint32_t>(left);
    }

    // IGraphBuilder
    bool RenderFile(const char* path) override {
        if (!path || !*path)
            return false;
        Reset();
        GError* err = nullptr;
        gchar* uri = gst_filename_to_uri(path, &err);
        g_clear_error(&err);
        if (!uri)
            return false;
        g_object_set(m_playbin, "uri", uri, nullptr);
        g_free(uri);
        bool ok = gst_element_set_state(m_playbin, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
                  WaitUntilReady();
        ok = ok && !m_error.load(std::memory_order_relaxed);
        gint audioStreams = 0;
        if (ok)
            g_object_get(m_playbin, "n-audio", &audioStreams, nullptr);
        if (!ok || audioStreams <= 0) {
            Reset();
            return false;
        }
        m_rendered = true;
        return true;
    }

    // IMediaControl
    bool Run() override {
        if (!m_rendered)
            return false;
        return gst_element_set_state(m_playbin, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    bool Stop() override {
        m_eos.store(0, std::memory_order_relaxed);
        m_seekTargetNs = -1;
        return gst_element_set_state(m_playbin, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    }
    bool GetState(int timeoutMs, FilterState* state, bool* intermediate) override {
        if (!state)
            return false;
        GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
        GstStateChangeReturn r = gst_element_get_state(
            m_playbin, &current, &pending, static_cast<GstClockTime>(timeoutMs) * GST_MSECOND);
        if (r == GST_STATE_CHANGE_FAILURE)
            return false;
        bool changing = r == GST_STATE_CHANGE_ASYNC && pending != GST_STATE_VOID_PENDING;
        GstState s = changing ? pending : current;
        *state = s == GST_STATE_PLAYING  ? FilterState::Running
                 : s == GST_STATE_PAUSED ? FilterState::Paused
                                         : FilterState::Stopped;
        if (intermediate)
            *intermediate = changing;
        return true;
    }

    // IMediaSeeking
    bool GetCurrentPosition(int64_t* units) override {
        if (!units)
            return false;
        // At the end of the stream the position is the duration, as the caller's end-of-track
        // test expects; the last buffer's time may fall a little short of it.
        if (m_eos.load(std::memory_order_relaxed))
            return GetDuration(units);
        gint64 ns = 0;
        if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &ns) || ns < 0) {
            // Until a seek has flushed through, the position is where it was sent.
            if (m_seekTargetNs < 0)
                return false;
            ns = m_seekTargetNs;
        } else {
            m_seekTargetNs = -1;
        }
        *units = ns / 100;
        // Never past the length: an estimated length (MPEG audio) may fall short of the
        // stream, and the caller recognises the end by the position reaching the length.
        int64_t length = 0;
        if (GetDuration(&length) && *units > length)
            *units = length;
        return true;
    }
    bool GetDuration(int64_t* units) override {
        if (!units)
            return false;
        gint64 ns = 0;
        if (m_durationChanged.exchange(0, std::memory_order_relaxed) || m_durationNs < 0) {
            if (gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &ns) && ns >= 0)
                m_durationNs = ns;
        }
        // A stream without a length in its headers (MPEG audio without a VBR header) may
        // end before the parser has estimated one: its length is then where it ended.
        if (m_durationNs < 0 && m_eos.load(std::memory_order_relaxed) &&
            gst_element_query_position(m_playbin, GST_FORMAT_TIME, &ns) && ns >= 0)
            m_durationNs = ns;
        if (m_durationNs < 0)
            return false;
        *units = m_durationNs / 100;
        return true;
    }
    bool SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop,
                      uint32_t stopFlags) override {
        (void)stop;
        uint32_t how = currentFlags & 0x3;
        if (stopFlags != AM_SEEKING_NoPositioning || how > AM_SEEKING_AbsolutePositioning)
            return false; // only absolute seeks of the current position are offered
        if (how == AM_SEEKING_NoPositioning)
            return true;
        if (!current || *current < 0 || !m_rendered)
            return false;
        int flags = GST_SEEK_FLAG_FLUSH;
        if (currentFlags & AM_SEEKING_SeekToKeyFrame)
            flags |= GST_SEEK_FLAG_KEY_UNIT;
        if (!gst_element_seek_simple(m_playbin, GST_FORMAT_TIME, static_cast<GstSeekFlags>(flags),
                                     *current * 100))
            return false;
        m_eos.store(0, std::memory_order_relaxed);
        m_seekTargetNs = *current * 100;
        return true;
    }

    // IBasicAudio
    bool put_Volume(long volume) override {
        if (volume > 0 || volume < -10000)
            return false;
        g_object_set(m_playbin, "volume", VolumeToGain(volume), nullptr);
        m_volume = volume;
        return true;
    }
    bool get_Volume(long* volume) override {
        if (!volume)
            return false;
        *volume = m_volume;
        return true;
    }

  private:
    explicit PlaybinGraph(GstElement* playbin)
        : m_playbin(GST_ELEMENT(gst_object_ref_sink(playbin))),
          m_bus(gst_element_get_bus(m_playbin)) {
        gst_bus_set_sync_handler(m_bus, &PlaybinGraph::OnBusMessage, this, nullptr);
        g_liveGraphs.fetch_add(1, std::memory_order_relaxed);
    }
    ~PlaybinGraph() override {
        gst_element_set_state(m_playbin, GST_STATE_NULL); // joins the streaming threads
        gst_bus_set_sync_handler(m_bus, nullptr, nullptr, nullptr);
        gst_object_unref(m_bus);
        gst_object_unref(m_playbin);
        g_liveGraphs.fetch_sub(1, std::memory_order_relaxed);
    }

    // Waits for the graph to preroll or fail. Some demuxers given a cut file neither
    // finish nor post an error, so the wait also ends when the graph has gone quiet.
    bool WaitUntilReady() {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto lastNews = start;
        int32_t seen = m_messages.load(std::memory_order_relaxed);
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            if (m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] {
                    return m_asyncDone.load(std::memory_order_relaxed) ||
                           m_error.load(std::memory_order_relaxed) ||
                           m_eos.load(std::memory_order_relaxed);
                }))
                return true;
            auto now = Clock::now();
            int32_t count = m_messages.load(std::memory_order_relaxed);
            if (count != seen) {
                seen = count;
                lastNews = now;
            }
            if (now - lastNews > std::chrono::milliseconds(kQuietTimeoutMs) ||
                now - start > std::chrono::milliseconds(kRenderTimeoutMs))
                return false;
        }
    }

    // Back to an empty graph: streaming threads joined, flags cleared.
    void Reset() {
        gst_element_set_state(m_playbin, GST_STATE_NULL);
        m_rendered = false;
        m_durationNs = -1;
        m_seekTargetNs = -1;
        m_asyncDone.store(0, std::memory_order_relaxed);
        m_error.store(0, std::memory_order_relaxed);
        m_eos.store(0, std::memory_order_relaxed);
    }

    // Runs on whichever thread posts the message.
    static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* msg, gpointer data) {
        auto* self = static_cast<PlaybinGraph*>(data);
        self->m_messages.fetch_add(1, std::memory_order_relaxed);
        switch (GST_MESSAGE_TYPE(msg)) {
        case GST_MESSAGE_ERROR:
            // An error while playing ends the stream: the position reaches the duration
            // and the caller moves on.
            self->m_error.store(1, std::memory_order_relaxed);
            self->m_eos.store(1, std::memory_order_relaxed);
            self->Wake();
            break;
        case GST_MESSAGE_EOS:
            self->m_eos.store(1, std::memory_order_relaxed);
            self->Wake();
            break;
        case GST_MESSAGE_ASYNC_DONE:
            if (GST_MESSAGE_SRC(msg) == GST_OBJECT(self->m_playbin)) {
                self->m_asyncDone.store(1, std::memory_order_relaxed);
                self->Wake();
            }
            break;
        case GST_MESSAGE_DURATION_CHANGED:
            self->m_durationChanged.store(1, std::memory_order_relaxed);
            break;
        default:
            break;
        }
        // A dropped message is the handler's to free. Each one holds its source element, so
        // one kept would keep the whole pipeline, its bus and the bus's socket pair alive.
        gst_message_unref(msg);
        return GST_BUS_DROP;
    }
    void Wake() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_wake.notify_all();
    }

    GstElement* m_playbin;
    GstBus* m_bus;
    std::atomic<int32_t> m_refs{1};
    // Written by the bus handler on streaming threads, read on the caller's thread.
    std::atomic<int32_t> m_asyncDone{0};
    std::atomic<int32_t> m_error{0};
    std::atomic<int32_t> m_eos{0};
    std::atomic<int32_t> m_durationChanged{0};
    std::atomic<int32_t> m_messages{0}; // every message counts as a sign of progress
    std::mutex m_lock;                  // guards nothing but the wait of RenderFile on m_wake
    std::condition_variable m_wake;
    // Caller's thread only.
    bool m_rendered = false;
    int64_t m_durationNs = -1;
    int64_t m_seekTargetNs = -1; // last seek, until the graph reports a position again
    long m_volume = 0;
};

} // namespace

int LiveGraphs() {
    return g_liveGraphs.load(std::memory_order_relaxed);
}

IGraphBuilder* CreateFilterGraph() {
    // The one reference Make() returns becomes the caller's.
    return static_cast<IGraphBuilder*>(PlaybinGraph::Make());
}

} // namespace media
