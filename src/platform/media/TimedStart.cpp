/*
 * Holds the serialized data and events that reach a sink's pad until a deadline, then sets the
 * pipeline PLAYING from a timer thread. The probe and that thread meet in one shared block, whose
 * lock and condition variable guard two flags: `hold` keeps the streaming thread inside the probe,
 * `waiting` says that the start is still to be made. Begin sets both; the deadline or Cancel,
 * whichever comes first, clears both and wakes the waiters.
 */
#include "platform/media/TimedStart.h"

#include <chrono>

namespace media {

namespace {

std::chrono::steady_clock::time_point AtMonotonic(int64_t ns) {
    // The steady clock is CLOCK_MONOTONIC.
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

} // namespace

TimedStart::TimedStart(GstElement* pipeline, GstElement* sink)
    : m_pipeline(pipeline), m_pad(gst_element_get_static_pad(sink, "sink")),
      m_shared(std::make_shared<Shared>()) {
    // The probe gets its own shared_ptr, freed by the destroy notify, so the flags live as long as
    // the probe may use them.
    if (m_pad)
        m_probe = gst_pad_add_probe(
            m_pad,
            GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                            GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
            &TimedStart::OnSinkData, new std::shared_ptr<Shared>(m_shared),
            [](gpointer p) { delete static_cast<std::shared_ptr<Shared>*>(p); });
}

TimedStart::~TimedStart() {
    Cancel();
    if (m_pad) {
        if (m_probe)
            gst_pad_remove_probe(m_pad, m_probe);
        gst_object_unref(m_pad);
    }
}

void TimedStart::Begin(int64_t releaseNs) {
    // Joins the earlier timer too: assigning to a std::thread that is still joinable would
    // terminate the process.
    Cancel();
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->hold = true;
        m_shared->waiting = true;
    }
    GstElement* pipeline = GST_ELEMENT(gst_object_ref(m_pipeline));
    m_timer = std::thread([shared = m_shared, pipeline, releaseNs] {
        bool start = false;
        {
            std::unique_lock<std::mutex> guard(shared->lock);
            // Cancel ends this wait early by clearing `waiting`; a moment already past ends it at
            // once, so a late start is made immediately.
            shared->wake.wait_until(guard, AtMonotonic(releaseNs),
                                    [&shared] { return !shared->waiting; });
            start = shared->waiting;
            shared->waiting = false;
            shared->hold = false;
            shared->wake.notify_all();
        }
        // Returns once the change is under way: the sink prerolls, then the pipeline plays.
        if (start)
            gst_element_set_state(pipeline, GST_STATE_PLAYING);
        gst_object_unref(pipeline);
    });
}

bool TimedStart::Cancel() {
    bool waited = false;
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        waited = m_shared->waiting;
        m_shared->waiting = false;
        m_shared->hold = false;
        m_shared->wake.notify_all();
    }
    // Joined without the lock, which the thread needs to finish. If it had already claimed the
    // start, this waits for the state change to return, and the result is false.
    if (m_timer.joinable())
        m_timer.join();
    return waited;
}

bool TimedStart::Pending() const {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->waiting;
}

GstPadProbeReturn TimedStart::OnSinkData(GstPad*, GstPadProbeInfo* info, gpointer data) {
    // A flush is not data: it must reach the sink whatever waits (it is how a held thread is
    // told to stop).
    if ((info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) &&
        !GST_EVENT_IS_SERIALIZED(GST_PAD_PROBE_INFO_EVENT(info)))
        return GST_PAD_PROBE_OK;
    Shared& shared = **static_cast<std::shared_ptr<Shared>*>(data);
    std::unique_lock<std::mutex> guard(shared.lock);
    shared.wake.wait(guard, [&shared] { return !shared.hold; });
    return GST_PAD_PROBE_OK;
}

} // namespace media
