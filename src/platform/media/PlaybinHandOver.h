// The gapless hand-over of a playbin graph (PlaybinGraph.cpp): a file queued is handed to
// playbin when it asks for the next one ("about-to-finish", on a streaming thread, once the
// playing file has been read to its end). Its stream reaches the audio sink while the sink
// still holds the end of the one before, about a tenth of a second ahead of being heard: a
// probe on the sink's pad sees it begin, its segment places its first sample on the running
// time, and a wait on the pipeline's clock announces it when that time is played. A file
// handed over that fails before it reaches the sink leaves no end of stream behind (playbin
// waits for it): the stream is ended where the playing file ends.
//
// Threads: the graph's calls come from its caller's thread; the handlers run on the
// framework's streaming and clock threads. One lock guards the state: playbin is never called
// and the clock's waits are never started or cancelled under it; the track callback runs under
// it (so none runs once it is dropped) and must only signal.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media {

class PlaybinHandOver : public std::enable_shared_from_this<PlaybinHandOver> {
  public:
    // Connects to `playbin`'s request for the next file and to the events reaching `sink`'s
    // pad; both hold the object until the pipeline is freed. `endStream` ends the stream (it
    // must only signal).
    static std::shared_ptr<PlaybinHandOver> Attach(GstElement* playbin, GstElement* sink,
                                                   std::function<void()> endStream);

    // The file rendered (after a Clear before it was given to playbin) decodes to `format`
    // (JoinFormat).
    void Rendered(const std::string& format);
    // Queues `uri` (of `path`, decoding to `format`) after the last file rendered or handed
    // over; false when that one has been read to its end already or its format differs.
    bool Queue(const std::string& uri, const std::string& path, const std::string& format);
    void Cancel();
    // Called with the path of each file handed over once its first sample is heard.
    void SetTrackCallback(std::function<void(const std::string&)> onTrack);
    // Forgets everything queued, handed over and waited for.
    void Clear();

    // A file handed over is not heard yet: the graph's length is already the new file's.
    bool Ahead();
    // Nanoseconds until the file at the sink is heard; -1 when none is on its way.
    int64_t TimeToJoin();
    // Files handed over and heard since the file was rendered.
    int32_t Heard() const { return m_heard.load(std::memory_order_relaxed); }
    // The playing file's length as the caller knows it (-1: not known), for ending the stream
    // after a failed hand-over.
    void SetLength(int64_t ns) { m_lengthNs.store(ns, std::memory_order_relaxed); }

    // Around a pause (the running time holds, its base moves) and before a seek (what waits for
    // a running time happens now: a seek goes to the stream the sink takes in).
    void Disarm();
    void Arm();
    void SettleBeforeSeek();

    // From the bus handler on an error: true when it is that of a file handed over that has
    // not reached the sink (the stream then ends where the playing file ends).
    bool NextFailed();

  private:
    enum class Act { Heard, End };
    struct Wait {
        GstClockTime runningTime = GST_CLOCK_TIME_NONE;
        GstClockID id = nullptr;
    };
    struct WaitData {
        std::shared_ptr<PlaybinHandOver> self;
        Act act;
    };

    Wait& WaitFor(Act act) { return act == Act::Heard ? m_heardAt : m_endAt; }
    // With m_lock held: replaces `act`'s wait by one for its running time (none without a
    // clock, as while not playing), returning the wait to cancel and the one to start.
    void ScheduleLocked(Act act, GstClockID* cancel, GstClockID* start);
    // Without m_lock: cancels `cancel` and starts `start` (either may be null).
    void Apply(Act act, GstClockID cancel, GstClockID start);
    // With m_lock held: takes every wait out (to be cancelled without the lock).
    void TakeWaitsLocked(std::vector<GstClockID>* cancel, bool keepTimes);
    static void CancelAll(const std::vector<GstClockID>& ids);
    // With m_lock held: the first sample of the next file handed over is heard.
    void HeardLocked();

    static void OnAboutToFinish(GstElement* playbin, gpointer data);
    static GstPadProbeReturn OnSinkEvent(GstPad*, GstPadProbeInfo* info, gpointer data);
    static gboolean OnClock(GstClock*, GstClockTime, GstClockID id, gpointer data);

    GstElement* m_sink = nullptr; // owned by the pipeline, which outlives every handler
    std::function<void()> m_endStream;
    std::atomic<int32_t> m_heard{0};
    std::atomic<int64_t> m_lengthNs{-1};

    std::mutex m_lock; // guards the rest
    std::function<void(const std::string&)> m_onTrack;
    std::string m_queuedUri, m_queuedPath, m_queuedFormat;
    bool m_queued = false;
    int32_t m_drained = 0;            // requests for the next file: files read to their end
    int32_t m_handedCount = 0;        // files handed over
    std::deque<std::string> m_handed; // the paths of those not yet heard
    std::string m_tailFormat;         // of the last file rendered or handed over
    int32_t m_sinkStreams = 0;        // streams begun at the sink
    std::string m_streamKey;          // of the stream the sink takes in
    bool m_joinAhead = false;         // a stream begun at the sink, its segment not yet seen
    GstSegment m_segment;             // the sink's latest segment
    bool m_haveSegment = false;
    Wait m_heardAt, m_endAt;
};

} // namespace media
