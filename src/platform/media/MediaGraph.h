// The media graph: a small COM-like interface set that the media-framework player drives.
// A graph is made for one file, renders it, runs and stops, reports its state, position and
// duration in 100 ns units, seeks and sets a volume in hundredths of a decibel. The backend
// (GStreamer's playbin) stays behind this header.
//
// Threads: every call comes from the user-interface thread; the backend plays on threads of
// its own. No call blocks longer than a state query's timeout or a bounded RenderFile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace media {

// Starts and ends the framework for the process (gst_init / gst_deinit). MediaStartup is
// called once before the first graph; the framework cannot be started again after
// MediaShutdown. A graph still held at shutdown keeps the framework up (it ends with the
// process), so the program may end without stopping what plays.
bool MediaStartup();
// The same on a thread of its own: it returns at once, and whatever needs the framework
// next (MediaStarted, a new graph, MediaShutdown) first waits for it to be ready. Loading
// the plug-in registry takes tens of milliseconds that the program's windows need not wait.
void MediaStartupInBackground();
void MediaShutdown();
// True between MediaStartup and MediaShutdown.
bool MediaStarted();
// Graphs created and not yet released.
int LiveGraphs();

enum class Iid { GraphBuilder, MediaControl, MediaEvent, MediaSeeking, BasicAudio, MediaQueue };

// Reference-counted base of every interface: the object lives while a reference is held.
class IUnknown {
  public:
    // On success *out holds a new reference to the asked interface.
    virtual bool QueryInterface(Iid iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

  protected:
    virtual ~IUnknown() = default;
};

class IGraphBuilder : public IUnknown {
  public:
    // Builds the graph for a file (a path in UTF-8) and waits, for a bounded time, until it
    // is ready to run. False for a missing or unplayable file.
    virtual bool RenderFile(const char* path) = 0;
};

enum class FilterState { Stopped, Paused, Running };

class IMediaControl : public IUnknown {
  public:
    virtual bool Run() = 0;
    virtual bool Stop() = 0;
    // Holds the graph where it is (silent, the position kept); Run continues from there.
    // A graph that cannot pause says false.
    virtual bool Pause() { return false; }
    // Runs a graph stopped since it was rendered so that its first sample is heard when the
    // monotonic clock (CLOCK_MONOTONIC, in ns) reads `atNs`, within a few milliseconds: it
    // prerolls now, and starts a little before. Asked a few hundred milliseconds ahead; false
    // when the graph cannot. Until then GetState says it runs (changing), Run keeps the moment,
    // a seek starts it at once, and Pause or Stop put it back where it was rendered, unheard.
    virtual bool RunAt(int64_t atNs) {
        (void)atNs;
        return false;
    }
    // Waits up to timeoutMs for a state change in progress. While the change is still
    // under way the call succeeds with *intermediate set and *state the state it goes to.
    virtual bool GetState(int timeoutMs, FilterState* state, bool* intermediate = nullptr) = 0;
};

// The end of the stream (or an error that ends it): `onEnd` runs on a thread of the
// framework's each time the stream ends, and at once when it has ended already. It must only
// signal. Any thread may set it.
class IMediaEvent : public IUnknown {
  public:
    virtual void SetEndCallback(std::function<void()> onEnd) = 0;
};

// The gapless hand-over: a file queued while one plays continues the same stream once the
// playing one runs out, without a gap. The graph takes the next file when it has read all of
// the playing one; one queued after that is refused (the stream then ends as it would have).
// From the moment the queued file's first sample is heard, position and duration are its own,
// and the end of the stream is the end of the last file handed over. A file that fails to play
// ends the stream where the one before it ends.
class IMediaQueue : public IUnknown {
  public:
    // Queues `path` (UTF-8) after the file playing, replacing one queued before. False for
    // anything but a regular file, a file whose decoded format differs from the playing one's
    // (a change of format would make the sink drop what it still holds), or when the playing
    // file has been read to its end already.
    virtual bool QueueNext(const char* path) = 0;
    // Forgets the file queued; one the graph has taken already is heard all the same.
    virtual void CancelNext() = 0;
    // `onTrack` runs on a thread of the framework's when the first sample of a queued file is
    // heard, with the file's path; it must only signal. Any thread may set it.
    virtual void SetTrackCallback(std::function<void(const std::string&)> onTrack) = 0;
};

// Seeking flags (the low bits select how the current position is given).
constexpr uint32_t AM_SEEKING_NoPositioning = 0;
constexpr uint32_t AM_SEEKING_AbsolutePositioning = 1;
constexpr uint32_t AM_SEEKING_SeekToKeyFrame = 4;

// Positions are 64-bit counts of 100 ns units.
class IMediaSeeking : public IUnknown {
  public:
    virtual bool GetCurrentPosition(int64_t* units) = 0;
    virtual bool GetDuration(int64_t* units) = 0;
    virtual bool SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop,
                              uint32_t stopFlags) = 0;
};

// Volume in hundredths of a decibel: 0 full, -10000 silent.
class IBasicAudio : public IUnknown {
  public:
    virtual bool put_Volume(long volume) = 0;
    virtual bool get_Volume(long* volume) = 0;
};

// QueryInterface with the result in a typed pointer (null when the interface is missing).
template <class T> bool QueryAs(IUnknown* object, Iid iid, T** out) {
    void* p = nullptr;
    bool ok = object->QueryInterface(iid, &p);
    *out = ok ? static_cast<T*>(p) : nullptr;
    return ok;
}

// Creates a filter graph and returns its IGraphBuilder with one reference, or null when the
// framework is not started or cannot make the pipeline.
IGraphBuilder* CreateFilterGraph();

// The linear gain of a volume in hundredths of a decibel: 10^(v/2000), exactly 0 at -10000.
double VolumeToGain(long volume);

} // namespace media
