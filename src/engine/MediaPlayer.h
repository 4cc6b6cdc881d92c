// Plays a file that is not an MP3 (wave, Windows Media, MIDI, MPEG Layer I/II) through the
// media graph: builds the graph for the file, runs and stops it, and converts positions
// between the graph's 100 ns units and seconds. All decoding and output happen in the graph.
//
// Threads: the calls come from one thread at a time (the owner hands the player from the
// thread that builds the graph to the one that asks it); the graph plays on threads of its
// own. No call blocks longer than the 10 ms state query, except RenderFile, which waits
// a bounded time for the graph to be ready.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/media/MediaGraph.h"

class CMediaPlayer {
  public:
    CMediaPlayer();
    CMediaPlayer(const CMediaPlayer&) = delete;
    CMediaPlayer& operator=(const CMediaPlayer&) = delete;

    // Releases every interface held (in the reverse order of their use: control, event,
    // queue, seeking, audio, and the graph last).
    virtual void ReleaseAll();
    virtual ~CMediaPlayer();
    // Creates the graph and asks it for its other interfaces; false if a graph exists or the
    // framework cannot make one. The result is whether the audio interface was obtained.
    virtual bool CreateGraph();

    // Builds the graph for `path` (UTF-8, as given). A path longer than the system's limit
    // (PATH_MAX bytes with its terminator) is refused.
    bool RenderFile(const char* path);
    bool IsRunning();
    bool IsStopped();
    // True at once when already running (or stopped); otherwise starts (or stops) the graph.
    bool Play();
    bool Stop();
    // Pauses a running graph where it is (silent, its position held); Play resumes there.
    // True at once when already paused; false without a graph or when it cannot pause.
    bool Pause();
    bool IsPaused();
    // Starts a graph that has not played since it was rendered so that its first sample is
    // heard when the monotonic clock reads `atNs` (media::IMediaControl::RunAt); false when it
    // cannot.
    bool PlayAt(int64_t atNs);
    // Seconds; a failed query leaves `seconds` unchanged.
    bool GetCurrentPosition(double& seconds);
    bool GetDuration(double& seconds);
    // Key-frame seek to trunc(seconds × 10000000) units.
    bool SetCurrentPosition(double seconds);
    // Hundredths of a decibel: 0 full, -10000 silent.
    bool SetVolume(long volume);
    // 0 without the audio interface.
    long GetVolume();
    // `onEnd` runs on a thread of the graph's when the stream ends (or an error ends it); it
    // must only signal. False without the event interface.
    bool SetEndCallback(std::function<void()> onEnd);
    // The gapless hand-over (media::IMediaQueue): `path` continues the stream once the
    // playing file runs out; false when the graph cannot take it (the stream then ends as it
    // would have). `onTrack` runs on a thread of the graph's, with the path, when a queued
    // file's first sample is heard; it must only signal.
    bool QueueNext(const char* path);
    void CancelNext();
    bool SetTrackCallback(std::function<void(const std::string&)> onTrack);

    static constexpr int kMaxPath = PATH_MAX; // bytes, terminator included
    static constexpr int kStateTimeoutMs = 10;

  protected:
    bool QueryState(media::FilterState want);

    media::IBasicAudio* m_pBasicAudio;
    media::IMediaSeeking* m_pMediaSeeking;
    media::IMediaEvent* m_pMediaEvent;
    media::IMediaQueue* m_pMediaQueue;
    media::IMediaControl* m_pMediaControl;
    media::IGraphBuilder* m_pGraphBuilder;
};
