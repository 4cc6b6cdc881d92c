// The media graph over GStreamer's playbin: audio to the desktop's sound server
// (pulsesink), never a video window, MIDI through fluidsynth with the General MIDI sound
// font at its installed path and a gain that plays it as loud as other music.
//
// Threads: the interface is called on the user-interface thread. Bus messages are handled
// synchronously on the streaming threads that post them (nothing queues up on the bus, and no
// main loop is needed); they only set the flags below and wake a waiting RenderFile.
//
// A file queued (IMediaQueue) joins the stream through playbin's own gapless hand-over
// (PlaybinHandOver.h); until it is heard, position and duration stay the playing file's.
//
// State changes run on a thread of their own, and the caller waits for one only a short
// while: a sound server that stops answering holds the sink, and with it the change, until it
// answers again. A graph whose change does not end in time is abandoned: every later call
// fails, and when it is released its pipeline is set to NULL and freed on a thread of its own,
// once the stuck change has ended. The caller sees a failed start or stop; the track counts as
// failed, as with a dead server.
#include "platform/media/MediaGraph.h"

#include "platform/file/FileIo.h"
#include "platform/media/GainSetter.h"
#include "platform/media/JoinFormat.h"
#include "platform/media/PlaybinHandOver.h"
#include "platform/media/SoundFont.h"
#include "platform/media/TimedStart.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <gst/gst.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace media {

namespace {

// Building a graph for a MIDI file loads a 140 MB sound font: allow for a slow disk, but
// give up on a graph that has posted nothing for a while.
constexpr int kRenderTimeoutMs = 10000;
constexpr int kQuietTimeoutMs = 2500;
// A state change that takes longer than this is waiting on the sound server.
constexpr int kStateWaitMs = 250;
// Once the stream's format has reached the audio sink, only the sound server's stream stands
// between the graph and its preroll; a healthy server opens it in milliseconds.
constexpr int kServerWaitMs = 1000;
// A timed start is asked at least this long before the moment: the pipeline's way to PAUSED
// must be under way before the start's thread sets it PLAYING.
constexpr int64_t kTimedStartLeastNs = 100000000;
constexpr guint kPlayFlagAudio = 0x2;
constexpr guint kPlayFlagSoftVolume = 0x10;

std::atomic<int32_t> g_liveGraphs{0};    // graph objects not yet released
std::atomic<int32_t> g_pipelinesLeft{0}; // pipelines of released graphs not yet freed

// What the bus handler writes on streaming threads and the caller reads. It is shared with
// the handler, which may still run once the graph is gone, and freed with the last holder.
struct BusNews {
    const GstObject* pipeline = nullptr; // compared only, never used: set before the handler
    std::atomic<int32_t> asyncDone{0};
    std::atomic<int32_t> error{0};
    std::atomic<int32_t> eos{0};
    std::atomic<int32_t> durationChanged{0};
    std::atomic<int32_t> messages{0}; // every message counts as a sign of progress
    // The streams are being stopped: an error they post now (a stream cut off while a buffer
    // was on its way) or an end belongs to no run, and must not end the next one.
    std::atomic<int32_t> stopping{0};
    std::mutex lock; // guards the end callback and the wait of RenderFile
    std::condition_variable wake;
    std::function<void()> onEnd;
    std::shared_ptr<PlaybinHandOver> handOver; // set before the handler

    void Wake() {
        std::lock_guard<std::mutex> guard(lock);
        wake.notify_all();
    }
    void Ended() {
        std::lock_guard<std::mutex> guard(lock);
        wake.notify_all();
        if (onEnd)
            onEnd();
    }
};

// One state change on a thread of its own, which holds a reference to the pipeline until the
// change has ended. `last`: the NULL of an abandoned pipeline, whose reference is the last.
class StateChange {
  public:
    static std::shared_ptr<StateChange> Start(GstElement* pipeline, GstState target,
                                              bool last = false) {
        auto change = std::make_shared<StateChange>();
        gst_object_ref(pipeline);
        if (last)
            g_pipelinesLeft.fetch_add(1, std::memory_order_relaxed);
        std::thread([change, pipeline, target, last] {
            const GstStateChangeReturn r = gst_element_set_state(pipeline, target);
            gst_object_unref(pipeline);
            if (last)
                g_pipelinesLeft.fetch_sub(1, std::memory_order_relaxed);
            std::lock_guard<std::mutex> guard(change->m_lock);
            change->m_result = r;
            change->m_done = true;
            change->m_cond.notify_all();
        }).detach();
        return change;
    }
    // False when the change has not ended within `ms`; else *result is its result.
    bool WaitFor(int ms, GstStateChangeReturn* result) {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_cond.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_done; }))
            return false;
        *result = m_result;
        return true;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    bool m_done = false;
    GstStateChangeReturn m_result = GST_STATE_CHANGE_FAILURE;
};

// Gives every fluidsynth decoder playbin creates (the fallback of our own MIDI decoder) the
// installed sound font and our gain.
void OnElementSetup(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || std::strcmp(gst_plugin_feature_get_name(factory), "fluiddec") != 0)
        return;
    g_object_set(element, "synth-gain", kSynthGain, nullptr);
    const std::string font = FindSoundFont();
    if (!font.empty())
        g_object_set(element, "soundfont", font.c_str(), nullptr);
}

class PlaybinGraph final : public IGraphBuilder,
                           public IMediaControl,
                           public IMediaEvent,
                           public IMediaSeeking,
                           public IBasicAudio,
                           public IMediaQueue {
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
        gst_object_ref_sink(audio); // kept to see whether the stream's format has reached it
        g_object_set(playbin, "audio-sink", audio, "video-sink", video, "flags",
                     kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
        g_signal_connect(playbin, "element-setup", G_CALLBACK(OnElementSetup), nullptr);
        return new PlaybinGraph(playbin, audio);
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
        case Iid::MediaQueue:
            *out = static_cast<IMediaQueue*>(this);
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
        if (!path || !*path || m_abandoned)
            return false;
        Reset();
        // The file source opens the file during a state change and would wait there for a
        // writer if it were a FIFO: anything but a regular file is refused first.
        const int fd = OpenRegularFile(path, O_RDONLY);
        if (fd < 0)
            return false;
        ::close(fd);
        GError* err = nullptr;
        gchar* uri = gst_filename_to_uri(path, &err);
        g_clear_error(&err);
        if (!uri)
            return false;
        g_object_set(m_playbin, "uri", uri, nullptr);
        g_free(uri);
        bool ok = ChangeState(GST_STATE_PAUSED) && WaitUntilReady();
        ok = ok && !m_news->error.load(std::memory_order_relaxed);
        gint audioStreams = 0;
        if (ok)
            g_object_get(m_playbin, "n-audio", &audioStreams, nullptr);
        if (!ok || audioStreams <= 0) {
            Reset();
            return false;
        }
        m_rendered = true;
        m_renderedFormat = JoinFormat(path);
        m_news->handOver->Rendered(m_renderedFormat);
        return true;
    }

    // IMediaControl
    bool Run() override {
        // A timed start keeps its moment.
        if (m_timed.Pending())
            return true;
        if (!m_rendered || !ChangeState(GST_STATE_PLAYING))
            return false;
        // The running time goes on from where it held, on a new base time.
        m_news->handOver->Arm();
        return true;
    }
    // Prerolls now, all but the sink (TimedStart.h), and plays from a little before `atNs`.
    bool RunAt(int64_t atNs) override {
        if (!m_rendered || m_abandoned || m_timed.Pending() ||
            atNs - TimedStart::kLeadNs < MonotonicNs() + kTimedStartLeastNs)
            return false;
        m_timed.Begin(atNs - TimedStart::kLeadNs);
        if (!ChangeState(GST_STATE_PAUSED)) {
            m_timed.Cancel();
            return false;
        }
        return true;
    }
    // PAUSED keeps the stream where it is: the sink stops its clock, the position holds.
    bool Pause() override {
        if (!m_rendered)
            return false;
        // A timed start not made yet goes back to where the graph was rendered.
        if (m_timed.Pending())
            return Stop();
        m_news->handOver->Disarm();
        return ChangeState(GST_STATE_PAUSED);
    }
    bool Stop() override {
        m_news->stopping.store(1, std::memory_order_relaxed);
        m_timed.Cancel();
        RestartHandOver();
        m_seekTargetNs = -1;
        const bool ok = ChangeState(GST_STATE_READY);
        m_news->eos.store(0, std::memory_order_relaxed);
        m_news->error.store(0, std::memory_order_relaxed);
        m_news->stopping.store(0, std::memory_order_relaxed);
        // Once more with the streaming stopped: a timed start released just now may have let
        // its held stream start reach the sink meanwhile, and the next run's would then count
        // as a second file joining (the position would read as the length at once).
        RestartHandOver();
        return ok;
    }
    // Run starts the graph again from a file of the format rendered (every file handed over
    // had it too), and that file may hand over to the next.
    void RestartHandOver() {
        m_news->handOver->Clear();
        if (m_rendered)
            m_news->handOver->Rendered(m_renderedFormat);
    }
    bool GetState(int timeoutMs, FilterState* state, bool* intermediate) override {
        if (!state || m_abandoned)
            return false;
        GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
        GstStateChangeReturn r = gst_element_get_state(
            m_playbin, &current, &pending, static_cast<GstClockTime>(timeoutMs) * GST_MSECOND);
        if (r == GST_STATE_CHANGE_FAILURE)
            return false;
        bool changing = r == GST_STATE_CHANGE_ASYNC && pending != GST_STATE_VOID_PENDING;
        GstState s = changing ? pending : current;
        // A timed start is a run on its way.
        if (m_timed.Pending()) {
            s = GST_STATE_PLAYING;
            changing = true;
        }
        *state = s == GST_STATE_PLAYING  ? FilterState::Running
                 : s == GST_STATE_PAUSED ? FilterState::Paused
                                         : FilterState::Stopped;
        if (intermediate)
            *intermediate = changing;
        return true;
    }

    // IMediaEvent
    void SetEndCallback(std::function<void()> onEnd) override {
        std::lock_guard<std::mutex> guard(m_news->lock);
        m_news->onEnd = std::move(onEnd);
        if (m_news->onEnd && m_news->eos.load(std::memory_order_relaxed))
            m_news->onEnd();
    }

    // IMediaSeeking
    // An abandoned pipeline is never asked anything: its stuck state change holds the locks
    // that queries and property changes take.
    bool GetCurrentPosition(int64_t* units) override {
        if (!units || m_abandoned)
            return false;
        // At the end of the stream the position is the duration, as the caller's end-of-track
        // test expects; the last buffer's time may fall a little short of it.
        if (m_news->eos.load(std::memory_order_relaxed))
            return GetDuration(units);
        // The next file has reached the sink but is not heard yet: the sink already counts in
        // its time, so the playing file's position is its length less what is left of it.
        const int64_t left = m_news->handOver->TimeToJoin();
        if (left >= 0 && GetDuration(units)) {
            *units = std::max<int64_t>(0, *units - left / 100);
            return true;
        }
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
        if (!units || m_abandoned)
            return false;
        gint64 ns = 0;
        // A file heard after a hand-over has a length of its own.
        const int32_t heard = m_news->handOver->Heard();
        if (heard != m_heardSeen) {
            m_heardSeen = heard;
            m_durationNs = -1;
        }
        // Once the next file is handed over, the graph answers with its length: the playing
        // file's is kept until the next is heard.
        const bool ahead = m_news->handOver->Ahead();
        if (m_durationNs < 0 ||
            (!ahead && m_news->durationChanged.exchange(0, std::memory_order_relaxed))) {
            if (gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &ns) && ns >= 0)
                m_durationNs = ns;
        }
        if (!ahead)
            m_news->handOver->SetLength(m_durationNs);
        // A stream without a length in its headers (MPEG audio without a VBR header) may
        // end before the parser has estimated one: its length is then where it ended.
        if (m_durationNs < 0 && m_news->eos.load(std::memory_order_relaxed) &&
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
        if (!current || *current < 0 || !m_rendered || m_abandoned)
            return false;
        int flags = GST_SEEK_FLAG_FLUSH;
        if (currentFlags & AM_SEEKING_SeekToKeyFrame)
            flags |= GST_SEEK_FLAG_KEY_UNIT;
        // A seek goes to the stream the sink takes in: once the next file has reached it, that
        // file is the one heard from here on. The end of the one before a file that failed
        // would move: the stream ends now.
        // A timed start not made yet is made now, from there.
        const bool timed = m_timed.Cancel();
        m_news->handOver->SettleBeforeSeek();
        if (!gst_element_seek_simple(m_playbin, GST_FORMAT_TIME, static_cast<GstSeekFlags>(flags),
                                     *current * 100))
            return false;
        if (timed)
            ChangeState(GST_STATE_PLAYING);
        m_news->eos.store(0, std::memory_order_relaxed);
        m_seekTargetNs = *current * 100;
        return true;
    }

    // IBasicAudio
    bool put_Volume(long volume) override {
        if (volume > 0 || volume < -10000 || m_abandoned)
            return false;
        m_gain.Set(VolumeToGain(volume));
        m_volume = volume;
        return true;
    }
    bool get_Volume(long* volume) override {
        if (!volume)
            return false;
        *volume = m_volume;
        return true;
    }

    // IMediaQueue
    bool QueueNext(const char* path) override {
        if (!path || !*path || !m_rendered || m_abandoned)
            return false;
        const int fd = OpenRegularFile(path, O_RDONLY);
        if (fd < 0)
            return false;
        ::close(fd);
        const std::string format = JoinFormat(path);
        GError* err = nullptr;
        gchar* uri = gst_filename_to_uri(path, &err);
        g_clear_error(&err);
        if (!uri)
            return false;
        const std::string text = uri;
        g_free(uri);
        // The last file handed over (or rendered) is the one the queued file follows.
        return !m_news->eos.load(std::memory_order_relaxed) &&
               m_news->handOver->Queue(text, path, format);
    }
    void CancelNext() override { m_news->handOver->Cancel(); }
    void SetTrackCallback(std::function<void(const std::string&)> onTrack) override {
        m_news->handOver->SetTrackCallback(std::move(onTrack));
    }

  private:
    PlaybinGraph(GstElement* playbin, GstElement* audioSink)
        : m_playbin(GST_ELEMENT(gst_object_ref_sink(playbin))), m_audioSink(audioSink),
          m_bus(gst_element_get_bus(m_playbin)), m_news(std::make_shared<BusNews>()) {
        m_news->pipeline = GST_OBJECT(m_playbin);
        // A file handed over that fails ends the stream where the one before ends.
        std::weak_ptr<BusNews> news = m_news;
        m_news->handOver = PlaybinHandOver::Attach(m_playbin, m_audioSink, [news] {
            if (auto n = news.lock()) {
                n->eos.store(1, std::memory_order_relaxed);
                n->Ended();
            }
        });
        gst_bus_set_sync_handler(m_bus, &PlaybinGraph::OnBusMessage,
                                 new std::shared_ptr<BusNews>(m_news), &PlaybinGraph::FreeNews);
        g_liveGraphs.fetch_add(1, std::memory_order_relaxed);
    }
    ~PlaybinGraph() override {
        // Nothing is announced once the graph is gone: the track callback may hold its owner.
        m_news->handOver->SetTrackCallback(nullptr);
        m_news->handOver->Clear();
        m_timed.Cancel(); // no streaming thread is held
        // NULL joins the streaming threads. An abandoned pipeline gets there on a thread of its
        // own once its stuck change has ended, and is freed there.
        if (!ChangeState(GST_STATE_NULL))
            StateChange::Start(m_playbin, GST_STATE_NULL, true);
        gst_object_unref(m_bus);
        gst_object_unref(m_audioSink);
        gst_object_unref(m_playbin);
        g_liveGraphs.fetch_sub(1, std::memory_order_relaxed);
    }

    // Changes the state on a thread of its own and waits for it a short while; false when the
    // change failed or did not end in time (the graph is then abandoned).
    bool ChangeState(GstState target) {
        if (m_abandoned)
            return false;
        GstStateChangeReturn r = GST_STATE_CHANGE_FAILURE;
        if (!StateChange::Start(m_playbin, target)->WaitFor(kStateWaitMs, &r)) {
            m_abandoned = true;
            return false;
        }
        return r != GST_STATE_CHANGE_FAILURE;
    }

    // The stream's format has reached the audio sink: what is left of the preroll is the
    // sound server's stream. (The element before the sink holds the format it sent.)
    bool FormatAtSink() {
        bool at = false;
        if (GstPad* pad = gst_element_get_static_pad(m_audioSink, "sink")) {
            if (GstPad* peer = gst_pad_get_peer(pad)) {
                at = gst_pad_has_current_caps(peer);
                gst_object_unref(peer);
            }
            gst_object_unref(pad);
        }
        return at;
    }

    // Waits for the graph to preroll or fail. Some demuxers given a cut file neither
    // finish nor post an error, so the wait also ends when the graph has gone quiet.
    bool WaitUntilReady() {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto lastNews = start;
        auto formatAtSink = Clock::time_point::max(); // when the format was first seen there
        BusNews& news = *m_news;
        int32_t seen = news.messages.load(std::memory_order_relaxed);
        std::unique_lock<std::mutex> lock(news.lock);
        for (;;) {
            if (news.wake.wait_for(lock, std::chrono::milliseconds(50), [&news] {
                    return news.asyncDone.load(std::memory_order_relaxed) ||
                           news.error.load(std::memory_order_relaxed) ||
                           news.eos.load(std::memory_order_relaxed);
                }))
                return true;
            auto now = Clock::now();
            int32_t count = news.messages.load(std::memory_order_relaxed);
            if (count != seen) {
                seen = count;
                lastNews = now;
            }
            if (formatAtSink == Clock::time_point::max() && FormatAtSink())
                formatAtSink = now;
            if (now - lastNews > std::chrono::milliseconds(kQuietTimeoutMs) ||
                now - start > std::chrono::milliseconds(kRenderTimeoutMs) ||
                now - formatAtSink > std::chrono::milliseconds(kServerWaitMs))
                return false;
        }
    }

    static int64_t MonotonicNs() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    // Back to an empty graph: streaming threads joined, flags cleared.
    void Reset() {
        m_timed.Cancel();
        ChangeState(GST_STATE_NULL);
        m_news->handOver->Clear();
        m_heardSeen = 0;
        m_rendered = false;
        m_durationNs = -1;
        m_seekTargetNs = -1;
        m_news->asyncDone.store(0, std::memory_order_relaxed);
        m_news->error.store(0, std::memory_order_relaxed);
        m_news->eos.store(0, std::memory_order_relaxed);
    }

    // Runs on whichever thread posts the message.
    static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* msg, gpointer data) {
        BusNews& news = **static_cast<std::shared_ptr<BusNews>*>(data);
        news.messages.fetch_add(1, std::memory_order_relaxed);
        switch (GST_MESSAGE_TYPE(msg)) {
        case GST_MESSAGE_ERROR:
            if (news.stopping.load(std::memory_order_relaxed))
                break;
            // A file handed over that fails before it reaches the sink leaves the playing one
            // to play out.
            if (news.handOver->NextFailed())
                break;
            // An error while playing ends the stream: the position reaches the duration
            // and the caller moves on.
            news.error.store(1, std::memory_order_relaxed);
            news.eos.store(1, std::memory_order_relaxed);
            news.Ended();
            break;
        case GST_MESSAGE_EOS:
            if (news.stopping.load(std::memory_order_relaxed))
                break;
            news.eos.store(1, std::memory_order_relaxed);
            news.Ended();
            break;
        case GST_MESSAGE_ASYNC_DONE:
            if (GST_MESSAGE_SRC(msg) == news.pipeline) {
                news.asyncDone.store(1, std::memory_order_relaxed);
                news.Wake();
            }
            break;
        case GST_MESSAGE_DURATION_CHANGED:
            news.durationChanged.store(1, std::memory_order_relaxed);
            break;
        default:
            break;
        }
        // A dropped message is the handler's to free. Each one holds its source element, so
        // one kept would keep the whole pipeline, its bus and the bus's socket pair alive.
        gst_message_unref(msg);
        return GST_BUS_DROP;
    }
    static void FreeNews(gpointer data) { delete static_cast<std::shared_ptr<BusNews>*>(data); }

    GstElement* m_playbin;
    GstElement* m_audioSink;
    GstBus* m_bus;
    std::atomic<int32_t> m_refs{1};
    std::shared_ptr<BusNews> m_news; // written by the bus handler, read here
    // Caller's thread only.
    bool m_abandoned = false; // a state change did not end in time
    bool m_rendered = false;
    std::string m_renderedFormat; // JoinFormat of the file rendered
    int64_t m_durationNs = -1;
    int64_t m_seekTargetNs = -1; // last seek, until the graph reports a position again
    int32_t m_heardSeen = 0;     // files heard after a hand-over, as the length last knew
    long m_volume = 0;
    GainSetter m_gain{m_playbin, &g_pipelinesLeft};
    TimedStart m_timed{m_playbin, m_audioSink};
};

} // namespace

int LiveGraphs() {
    return g_liveGraphs.load(std::memory_order_relaxed) +
           g_pipelinesLeft.load(std::memory_order_relaxed);
}

IGraphBuilder* CreateFilterGraph() {
    // The one reference Make() returns becomes the caller's.
    return static_cast<IGraphBuilder*>(PlaybinGraph::Make());
}

} // namespace media
