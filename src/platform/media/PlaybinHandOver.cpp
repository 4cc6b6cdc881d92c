/*
 * Joins one track to the next without a gap in a GStreamer playbin and tells listeners when the
 * join becomes audible, not when it is decoded. A queued track is given to playbin when it asks
 * for more; its stream start and segment at the sink then fix the running time of the join, and a
 * clock wait for that time reports it. A second wait ends the stream at its natural end when the
 * next track fails. Application calls, streaming callbacks and clock callbacks share state under
 * m_lock, while clock waits are started and cancelled outside it.
 */
#include "platform/media/PlaybinHandOver.h"

namespace media {

namespace {

using Holder = std::shared_ptr<PlaybinHandOver>;

// Drops one heap-allocated shared_ptr. The signal and the probe each own one, so the object lives
// at least as long as either connection.
void FreeHolder(gpointer data) {
    delete static_cast<Holder*>(data);
}
void FreeHolderClosure(gpointer data, GClosure*) {
    FreeHolder(data);
}

} // namespace

std::shared_ptr<PlaybinHandOver> PlaybinHandOver::Attach(GstElement* playbin, GstElement* sink,
                                                         std::function<void()> endStream) {
    auto self = std::make_shared<PlaybinHandOver>();
    // Fields are filled before the signal and probe are connected, since callbacks may run on
    // other threads from then on. No reference to the sink is taken here.
    self->m_sink = sink;
    self->m_endStream = std::move(endStream);
    gst_segment_init(&self->m_segment, GST_FORMAT_TIME);
    g_signal_connect_data(playbin, "about-to-finish", G_CALLBACK(&PlaybinHandOver::OnAboutToFinish),
                          new Holder(self), &FreeHolderClosure, GConnectFlags(0));
    if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &PlaybinHandOver::OnSinkEvent,
                          new Holder(self), &FreeHolder);
        gst_object_unref(pad);
    }
    return self;
}

void PlaybinHandOver::Rendered(const std::string& format) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_tailFormat = format;
}

// Accepts a track only if it can follow without a format change. A second call before the
// hand-over replaces the first.
bool PlaybinHandOver::Queue(const std::string& uri, const std::string& path,
                            const std::string& format) {
    std::lock_guard<std::mutex> guard(m_lock);
    // More drains than hand-overs means playbin already asked and got nothing, as with 1 against
    // 0, so it is too late. After Clear the tail format is empty and no track matches until
    // Rendered sets it.
    if (m_drained > m_handedCount || format.empty() || format != m_tailFormat)
        return false;
    m_queuedUri = uri;
    m_queuedPath = path;
    m_queuedFormat = format;
    m_queued = true;
    return true;
}

void PlaybinHandOver::Cancel() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_queued = false;
}

void PlaybinHandOver::SetTrackCallback(std::function<void(const std::string&)> onTrack) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_onTrack = std::move(onTrack);
}

void PlaybinHandOver::Clear() {
    std::vector<GstClockID> cancel;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queued = false;
        m_drained = m_handedCount = m_sinkStreams = 0;
        m_handed.clear();
        m_tailFormat.clear();
        m_streamKey.clear();
        m_joinAhead = m_haveSegment = false;
        // Once the ids are taken, a clock callback already under way finds no matching id and does
        // nothing.
        TakeWaitsLocked(&cancel, false);
    }
    CancelAll(cancel);
    m_heard.store(0, std::memory_order_relaxed);
    m_lengthNs.store(-1, std::memory_order_relaxed);
}

bool PlaybinHandOver::Ahead() {
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_handed.empty();
}

// Returns nanoseconds until the pending join is audible, or -1 if none is pending. With the clock
// at 105 s, base time 100 s and a join at 8 s, the result is 3 s.
int64_t PlaybinHandOver::TimeToJoin() {
    GstClockTime join = GST_CLOCK_TIME_NONE;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        join = m_heardAt.runningTime;
    }
    if (!GST_CLOCK_TIME_IS_VALID(join))
        return -1;
    GstClock* clock = gst_element_get_clock(m_sink);
    if (!clock)
        return int64_t(join); // not playing: nothing of it counts yet
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(m_sink);
    // The times are unsigned, so both subtractions are clamped at zero rather than left to wrap.
    const GstClockTime running = now > base ? now - base : 0;
    return join > running ? int64_t(join - running) : 0;
}

// Stops the waits but keeps their running times, so that Arm can rebuild them against the clock
// and base time valid then.
void PlaybinHandOver::Disarm() {
    std::vector<GstClockID> cancel;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        TakeWaitsLocked(&cancel, true);
    }
    CancelAll(cancel);
}

void PlaybinHandOver::Arm() {
    for (Act act : {Act::Heard, Act::End}) {
        GstClockID cancel = nullptr, start = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ScheduleLocked(act, &cancel, &start);
        }
        Apply(act, cancel, start);
    }
}

// A seek would make the stored running times meaningless, so a pending join counts as heard now
// and a pending end is carried out now.
void PlaybinHandOver::SettleBeforeSeek() {
    std::vector<GstClockID> cancel;
    bool end = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const bool heard = GST_CLOCK_TIME_IS_VALID(m_heardAt.runningTime);
        end = GST_CLOCK_TIME_IS_VALID(m_endAt.runningTime);
        TakeWaitsLocked(&cancel, false);
        if (heard)
            HeardLocked();
    }
    CancelAll(cancel);
    // The end of the file before a failed one would move with the seek.
    if (end && m_endStream)
        m_endStream();
}

// Returns true when the failure is absorbed and the current track may play out; false leaves the
// error to the caller.
bool PlaybinHandOver::NextFailed() {
    GstClockID cancel = nullptr, start = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The sink counts the first track too, which was never handed over. With one hand-over, a
        // count of 2 means the handed track has already reached the sink, so the error is not
        // about a track still to come.
        if (m_handedCount == 0 || m_sinkStreams > m_handedCount)
            return false;
        if (!m_handed.empty())
            m_handed.pop_back();
        if (GST_CLOCK_TIME_IS_VALID(m_endAt.runningTime))
            return true; // the end is set already (an error is often posted twice)
        const int64_t length = m_lengthNs.load(std::memory_order_relaxed);
        // The failed track never reached the sink, so m_segment still describes the one before it.
        // With segment start 0, base 180 s and length 200 s, the end falls at running time 380 s.
        const GstClockTime end =
            m_haveSegment && length >= 0
                ? gst_segment_to_running_time(&m_segment, GST_FORMAT_TIME, guint64(length))
                : GST_CLOCK_TIME_NONE;
        if (!GST_CLOCK_TIME_IS_VALID(end))
            return false; // ended at once, as any error ends the stream
        m_endAt.runningTime = end;
        ScheduleLocked(Act::End, &cancel, &start);
    }
    Apply(Act::End, cancel, start);
    return true;
}

// Swaps the wait under the lock and leaves the clock calls to Apply. The old id goes out through
// cancel along with its reference; without a valid time or a clock, no new wait is made.
void PlaybinHandOver::ScheduleLocked(Act act, GstClockID* cancel, GstClockID* start) {
    Wait& w = WaitFor(act);
    *cancel = w.id;
    w.id = nullptr;
    *start = nullptr;
    if (!GST_CLOCK_TIME_IS_VALID(w.runningTime))
        return;
    GstClock* clock = gst_element_get_clock(m_sink);
    if (!clock)
        return;
    w.id = gst_clock_new_single_shot_id(clock, gst_element_get_base_time(m_sink) + w.runningTime);
    // The new id carries two references: one stays in the Wait, the other goes to Apply, so a
    // concurrent cancel cannot free it before it is started.
    gst_object_unref(clock);
    *start = gst_clock_id_ref(w.id);
}

// Must be called without m_lock, because OnClock takes that lock.
void PlaybinHandOver::Apply(Act act, GstClockID cancel, GstClockID start) {
    if (cancel) {
        gst_clock_id_unschedule(cancel);
        gst_clock_id_unref(cancel);
    }
    if (start) {
        // WaitData holds a shared_ptr, which keeps the object alive until the clock releases the
        // wait.
        gst_clock_id_wait_async(start, &PlaybinHandOver::OnClock,
                                new WaitData{shared_from_this(), act},
                                [](gpointer data) { delete static_cast<WaitData*>(data); });
        gst_clock_id_unref(start);
    }
}

void PlaybinHandOver::TakeWaitsLocked(std::vector<GstClockID>* cancel, bool keepTimes) {
    for (Wait* w : {&m_heardAt, &m_endAt}) {
        if (w->id)
            cancel->push_back(w->id);
        w->id = nullptr;
        if (!keepTimes)
            w->runningTime = GST_CLOCK_TIME_NONE;
    }
}

void PlaybinHandOver::CancelAll(const std::vector<GstClockID>& ids) {
    for (GstClockID id : ids) {
        gst_clock_id_unschedule(id);
        gst_clock_id_unref(id);
    }
}

// Moves the oldest handed track to audible. m_onTrack runs with m_lock held, so it must not call
// back into methods that lock.
void PlaybinHandOver::HeardLocked() {
    if (m_handed.empty())
        return;
    const std::string path = m_handed.front();
    m_handed.pop_front();
    m_heard.fetch_add(1, std::memory_order_relaxed);
    // The stored length belonged to the track that has just ended.
    m_lengthNs.store(-1, std::memory_order_relaxed);
    if (m_onTrack)
        m_onTrack(path);
}

void PlaybinHandOver::OnAboutToFinish(GstElement* playbin, gpointer data) {
    PlaybinHandOver& self = **static_cast<Holder*>(data);
    std::string uri;
    {
        std::lock_guard<std::mutex> guard(self.m_lock);
        // Counted even when nothing is queued; this is how Queue learns that the chance has
        // passed.
        ++self.m_drained;
        if (!self.m_queued)
            return;
        uri = self.m_queuedUri;
        // Recorded before playbin gets the URI, so the counts are right by the time the new
        // stream's events arrive at the sink.
        self.m_handed.push_back(self.m_queuedPath);
        ++self.m_handedCount;
        self.m_tailFormat = self.m_queuedFormat;
        self.m_queued = false;
    }
    // Taken: a cancel from now on comes too late. playbin's own locks are never taken under
    // ours.
    g_object_set(playbin, "uri", uri.c_str(), nullptr);
}

GstPadProbeReturn PlaybinHandOver::OnSinkEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    PlaybinHandOver& self = **static_cast<Holder*>(data);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    GstClockID cancel = nullptr, start = nullptr;
    {
        std::lock_guard<std::mutex> guard(self.m_lock);
        if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
            // A stream's beginning may be sent again (a relink); only a new one counts. The
            // same file played again has the same stream id in another group.
            const gchar* id = nullptr;
            guint group = 0;
            gst_event_parse_stream_start(event, &id);
            std::string key = id ? id : "";
            if (gst_event_parse_group_id(event, &group))
                key += "/" + std::to_string(group);
            if (key.empty() || key != self.m_streamKey) {
                self.m_streamKey = key;
                // The first stream is the initial track and has no join; from the second on, the
                // next time segment marks one.
                if (++self.m_sinkStreams > 1)
                    self.m_joinAhead = true;
            }
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            gst_segment_copy_into(segment, &self.m_segment);
            self.m_haveSegment = segment->format == GST_FORMAT_TIME;
            // Only the first time segment after a new stream sets the join; later ones, such as
            // after a seek, just update m_segment. A segment with start 0 and base 180 s gives a
            // join at 180 s.
            if (self.m_joinAhead && self.m_haveSegment) {
                self.m_joinAhead = false;
                self.m_heardAt.runningTime =
                    gst_segment_to_running_time(segment, GST_FORMAT_TIME, segment->start);
                self.ScheduleLocked(Act::Heard, &cancel, &start);
            }
        }
    }
    // Does nothing for events that scheduled no wait, as both ids are then null.
    self.Apply(Act::Heard, cancel, start);
    return GST_PAD_PROBE_OK;
}

gboolean PlaybinHandOver::OnClock(GstClock*, GstClockTime, GstClockID id, gpointer data) {
    const auto* wait = static_cast<WaitData*>(data);
    PlaybinHandOver& self = *wait->self;
    {
        std::lock_guard<std::mutex> guard(self.m_lock);
        Wait& w = self.WaitFor(wait->act);
        // Comparing ids under the lock decides the race with a cancel: whoever clears the id first
        // owns its reference.
        if (w.id != id)
            return TRUE; // cancelled or replaced meanwhile
        gst_clock_id_unref(w.id);
        w = Wait{};
        if (wait->act == Act::Heard) {
            self.HeardLocked();
            return TRUE;
        }
    }
    // Reached only for Act::End, and with the lock released, so the callback may call back into
    // this object.
    if (self.m_endStream)
        self.m_endStream();
    return TRUE;
}

} // namespace media
