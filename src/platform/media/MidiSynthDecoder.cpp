// The element renders in step with the events it is given: before applying an event stamped
// t it renders the sound from the last stamp up to t. The parser sends a tick every 10 ms
// between events, so the sound never lags by more than that. Its output is what fluiddec
// gives (interleaved stereo 32-bit float at 44.1 kHz), so the rest of the graph is the same.
//
// A seek makes the parser start again from the file's beginning with a segment that starts
// at the target; what comes before the target only sets the programs and controllers (no
// note is started, nothing is rendered), and every sound of the old position stops at once.
#include "platform/media/MidiSynthDecoder.h"

#include "platform/media/SoundFont.h"
#include "platform/media/SoundFontSynth.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gst/gst.h>
#include <memory>
#include <mutex>
#include <thread>

namespace media {

namespace {

#define MD_RATE 44100
constexpr int kRate = MD_RATE;
constexpr int kChannels = 2;
constexpr int kMaxFrames = 4096; // per output buffer
#if G_BYTE_ORDER == G_LITTLE_ENDIAN
#define MD_NATIVE_F32 "F32LE"
#else
#define MD_NATIVE_F32 "F32BE"
#endif
// clang-format off
#define MD_RAW_CAPS                                                                                \
    "audio/x-raw, format = (string) " MD_NATIVE_F32 ", rate = (int) " G_STRINGIFY(MD_RATE)        \
    ", channels = (int) 2, layout = (string) interleaved"
// clang-format on

struct MidiSynth {
    GstElement element;
    GstPad* sink;
    GstPad* src;
    SoundFontSynth* synth; // from NULL to READY until back to NULL
    // Streaming thread (and the flush that stops it).
    GstSegment segment;
    GstClockTime lastPts; // up to where the sound is rendered; none until the first event
    guint64 lastFrame;
    bool discont;
};
struct MidiSynthClass {
    GstElementClass parent;
};

GstStaticPadTemplate g_sinkTemplate = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-midi-event"));
GstStaticPadTemplate g_srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(MD_RAW_CAPS));

GstElementClass* g_parentClass = nullptr;

// Posts a sign of progress on the bus every quarter second while the element waits for the
// font: the graph's builder gives up on a graph that stays quiet for a while, and the first
// load of a 140 MB font from a cold disk may take seconds.
class LoadHeartbeat {
  public:
    explicit LoadHeartbeat(GstElement* element)
        : m_element(GST_ELEMENT(gst_object_ref(element))), m_thread([this] { Run(); }) {}
    ~LoadHeartbeat() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
        gst_object_unref(m_element);
    }

  private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_done; }))
            gst_element_post_message(m_element, gst_message_new_progress(GST_OBJECT(m_element),
                                                                         GST_PROGRESS_TYPE_CONTINUE,
                                                                         "sound-font",
                                                                         "Loading the sound font"));
    }

    GstElement* m_element;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread; // last: it starts once the members it uses are made
};

MidiSynth* Self(gpointer object) {
    return reinterpret_cast<MidiSynth*>(object);
}

guint64 FrameAt(GstClockTime t) {
    return gst_util_uint64_scale_int_ceil(t, kRate, GST_SECOND);
}
GstClockTime TimeOf(guint64 frame) {
    return gst_util_uint64_scale_int(frame, GST_SECOND, kRate);
}

void Restart(MidiSynth* self) {
    self->lastPts = GST_CLOCK_TIME_NONE;
    self->lastFrame = 0;
    self->discont = true;
}

// Renders and pushes the sound from the last stamp up to `pts`.
GstFlowReturn RenderUntil(MidiSynth* self, GstClockTime pts) {
    const guint64 end = FrameAt(pts);
    GstFlowReturn ret = GST_FLOW_OK;
    while (ret == GST_FLOW_OK && self->lastFrame < end) {
        const int frames = static_cast<int>(std::min<guint64>(end - self->lastFrame, kMaxFrames));
        GstBuffer* out =
            gst_buffer_new_allocate(nullptr, gsize(frames) * kChannels * sizeof(float), nullptr);
        GstMapInfo map;
        if (!out || !gst_buffer_map(out, &map, GST_MAP_WRITE)) {
            if (out)
                gst_buffer_unref(out);
            return GST_FLOW_ERROR;
        }
        self->synth->Render(reinterpret_cast<float*>(map.data), frames);
        gst_buffer_unmap(out, &map);
        const GstClockTime t = TimeOf(self->lastFrame);
        GST_BUFFER_PTS(out) = t;
        GST_BUFFER_DTS(out) = t;
        GST_BUFFER_DURATION(out) = TimeOf(self->lastFrame + frames) - t;
        GST_BUFFER_OFFSET(out) = self->lastFrame;
        GST_BUFFER_OFFSET_END(out) = self->lastFrame + frames;
        if (self->discont) {
            GST_BUFFER_FLAG_SET(out, GST_BUFFER_FLAG_DISCONT);
            self->discont = false;
        }
        self->lastFrame += frames;
        ret = gst_pad_push(self->src, out);
    }
    self->lastPts = pts;
    return ret;
}

GstFlowReturn Chain(GstPad*, GstObject* parent, GstBuffer* buffer) {
    MidiSynth* self = Self(parent);
    if (GST_BUFFER_IS_DISCONT(buffer))
        self->discont = true;
    GstFlowReturn ret = GST_FLOW_OK;
    bool sounding = true;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (GST_CLOCK_TIME_IS_VALID(pts)) {
        const GstClockTime start =
            self->segment.format == GST_FORMAT_TIME && GST_CLOCK_TIME_IS_VALID(self->segment.start)
                ? self->segment.start
                : 0;
        if (pts < start) {
            sounding = false; // before a seek's target
        } else {
            if (!GST_CLOCK_TIME_IS_VALID(self->lastPts)) {
                self->lastPts = start;
                self->lastFrame = FrameAt(start);
            }
            if (pts > self->lastPts)
                ret = RenderUntil(self, pts);
        }
    }
    GstMapInfo map;
    if (ret == GST_FLOW_OK && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        self->synth->Event(map.data, map.size, sounding);
        gst_buffer_unmap(buffer, &map);
    }
    gst_buffer_unref(buffer);
    return ret;
}

gboolean SinkEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
    MidiSynth* self = Self(parent);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_CAPS: {
        gst_event_unref(event);
        GstCaps* caps = gst_static_pad_template_get_caps(&g_srcTemplate);
        const gboolean ok = gst_pad_push_event(self->src, gst_event_new_caps(caps));
        gst_caps_unref(caps);
        return ok;
    }
    case GST_EVENT_SEGMENT:
        gst_event_copy_segment(event, &self->segment);
        break;
    case GST_EVENT_FLUSH_STOP:
        if (self->synth)
            self->synth->SoundsOff();
        gst_segment_init(&self->segment, GST_FORMAT_TIME);
        Restart(self);
        break;
    default:
        break;
    }
    return gst_pad_event_default(pad, parent, event);
}

GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition) {
    MidiSynth* self = Self(element);
    if (transition == GST_STATE_CHANGE_NULL_TO_READY && !self->synth) {
        // The first MIDI graph of the process loads the font here, on the thread building it.
        std::unique_ptr<LoadHeartbeat> heartbeat;
        if (!SoundFontSynth::FontLoaded())
            heartbeat = std::make_unique<LoadHeartbeat>(element);
        self->synth = SoundFontSynth::Create(kRate, kSynthGain).release();
        if (!self->synth) {
            GST_ELEMENT_ERROR(element, RESOURCE, NOT_FOUND,
                              ("No General MIDI sound font could be loaded."), (nullptr));
            return GST_STATE_CHANGE_FAILURE;
        }
    }
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
        gst_segment_init(&self->segment, GST_FORMAT_TIME);
        Restart(self);
    }
    const GstStateChangeReturn ret = g_parentClass->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY && self->synth)
        self->synth->SoundsOff();
    if (transition == GST_STATE_CHANGE_READY_TO_NULL) {
        delete self->synth;
        self->synth = nullptr;
    }
    return ret;
}

void Finalize(GObject* object) {
    MidiSynth* self = Self(object);
    delete self->synth;
    self->synth = nullptr;
    G_OBJECT_CLASS(g_parentClass)->finalize(object);
}

void ClassInit(gpointer klass, gpointer) {
    g_parentClass = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    element->change_state = ChangeState;
    gst_element_class_add_static_pad_template(element, &g_sinkTemplate);
    gst_element_class_add_static_pad_template(element, &g_srcTemplate);
    gst_element_class_set_static_metadata(
        element, "Melodeck MIDI synthesizer", "Codec/Decoder/Audio",
        "Plays MIDI events with a shared General MIDI sound font", "Melodeck maintainers");
}

void InstanceInit(GTypeInstance* instance, gpointer) {
    MidiSynth* self = Self(instance);
    self->sink = gst_pad_new_from_static_template(&g_sinkTemplate, "sink");
    gst_pad_set_chain_function(self->sink, Chain);
    gst_pad_set_event_function(self->sink, SinkEvent);
    gst_element_add_pad(&self->element, self->sink);
    self->src = gst_pad_new_from_static_template(&g_srcTemplate, "src");
    gst_pad_use_fixed_caps(self->src);
    gst_element_add_pad(&self->element, self->src);
    self->synth = nullptr;
    gst_segment_init(&self->segment, GST_FORMAT_TIME);
    Restart(self);
}

GType MidiSynthType() {
    static GType type =
        g_type_register_static_simple(GST_TYPE_ELEMENT, "MelodeckMidiSynth", sizeof(MidiSynthClass),
                                      ClassInit, sizeof(MidiSynth), InstanceInit, GTypeFlags(0));
    return type;
}

gboolean PluginInit(GstPlugin* plugin) {
    // Above fluiddec (secondary), so the decoder chooser tries this element first.
    return gst_element_register(plugin, "melodeckmidisynth", GST_RANK_PRIMARY, MidiSynthType());
}

} // namespace

bool RegisterMidiSynthDecoder() {
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        registered = gst_plugin_register_static(
            GST_VERSION_MAJOR, GST_VERSION_MINOR, "melodeckmidi",
            "MIDI through a sound font loaded once per process", PluginInit, "1.0", "GPL",
            "melodeck", "melodeck", "melodeck");
    });
    return registered;
}

} // namespace media
