// A graph's start timed for a moment (IMediaControl::RunAt). The graph prerolls at once but for
// its audio sink: what reaches the sink is held back on the streaming thread, so the sound
// server's stream is not made yet. A little before the moment, a thread of its own lets it
// through and sets the pipeline PLAYING; what is left of the start (the stream made, one buffer
// prerolled, the stream started) takes only that little.
//
// Why not the framework's own start on the clock (a base time in the future): the sound server's
// stream would exist, corked, while the sink waits, and libpulse, asked for the stream's time
// just after the uncork, adds the age of its last timing report; the sink takes that for sound
// already played and the track is heard late by the whole wait (measured: 0.4 s for a 0.4 s
// wait).
//
// Threads: Begin and Cancel from the graph's caller, one at a time; the probe on streaming
// threads.
#pragma once

#include <gst/gst.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace media {

class TimedStart {
  public:
    // Hooks onto `sink`'s pad (a reference to `pipeline` is taken only while a start waits).
    TimedStart(GstElement* pipeline, GstElement* sink);
    ~TimedStart(); // Cancel
    TimedStart(const TimedStart&) = delete;
    TimedStart& operator=(const TimedStart&) = delete;

    // The monotonic clock's ns between letting the sink have its data and the first sample heard,
    // about: the start is made this long before the moment asked for.
    static constexpr int64_t kLeadNs = 10000000;

    // Holds what reaches the sink from now on and, at `releaseNs` (CLOCK_MONOTONIC), lets it
    // through and sets the pipeline PLAYING. The caller sets the pipeline PAUSED meanwhile.
    void Begin(int64_t releaseNs);
    // A start not yet made is dropped (the pipeline is not set PLAYING) and the sink gets its
    // data (a paused sink only prerolls it): the streaming thread must not be held when the
    // pipeline leaves PAUSED. True when a start was waiting.
    bool Cancel();
    // A start waits for its moment.
    bool Pending() const;

  private:
    struct Shared {
        std::mutex lock;
        std::condition_variable wake;
        bool hold = false;    // data waits at the sink
        bool waiting = false; // the thread waits for the moment
    };
    static GstPadProbeReturn OnSinkData(GstPad*, GstPadProbeInfo* info, gpointer data);

    GstElement* m_pipeline; // not owned: the graph's
    GstPad* m_pad = nullptr;
    gulong m_probe = 0;
    std::shared_ptr<Shared> m_shared;
    std::thread m_timer;
};

} // namespace media
