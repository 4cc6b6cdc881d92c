// One playback of one track, whatever plays it: the MP3 engine (Mp3Engine.h) or the media
// framework (MediaEngine.h). The main window holds one of these at a time.
//
// Threads: made, asked and silenced on the user-interface thread, which never waits on it
// for long; destroyed anywhere (the window hands a replaced engine to an EngineReaper, whose
// thread does the slow part of the teardown). What the engine has to say from its own
// threads (the end of the stream, the result of a start still under way) goes to the
// event callback given at construction, which must only post it on.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class CMp3Decoder;

class CPlaybackEngine {
  public:
    enum class Event {
        kStarted,      // a start that was under way has begun to play
        kStartFailed,  // a start that was under way failed: nothing will play
        kEnded,        // the stream has ended (played out, or the output failed for good)
        kTrackChanged, // the first sample of a queued track (QueueNext) has been heard
    };
    // Called on any thread of the engine's; kStarted or kStartFailed once (unless stopped
    // first), kEnded at least once when the stream ends (a framework error may repeat it),
    // kTrackChanged once per queued track that is heard.
    using EventFn = std::function<void(Event)>;

    static constexpr int kVolumeMax = 65535;

    virtual ~CPlaybackEngine() = default;
    CPlaybackEngine(const CPlaybackEngine&) = delete;
    CPlaybackEngine& operator=(const CPlaybackEngine&) = delete;

    // True once the start has failed (reported with kStartFailed).
    virtual bool Failed() const = 0;
    // True while the start is still under way (nothing to ask yet).
    virtual bool Starting() const = 0;
    // Silences the track at once: nothing of it is heard afterwards and no event follows.
    // Never waits for the engine's threads; the rest goes with the destructor.
    virtual void Stop() = 0;
    // Seconds played, by the engine's own clock; 0 when it cannot tell.
    virtual double Position() const = 0;
    // The track's length in seconds; 0 when not known.
    virtual double Duration() const = 0;
    // The stream has ended (as the kEnded event said).
    virtual bool Ended() const = 0;
    // 0 (silent) .. 65535 (full), for both channels; one set while the start is under way is
    // applied when it ends.
    virtual void SetVolume(int volume) = 0;
    // Pauses (true) or resumes (false) what is heard, at the same sample; one set while the
    // start is under way is applied when it ends, so an engine may start paused.
    virtual void SetPaused(bool paused) = 0;
    // An engine started paused at its start and not resumed since: makes it heard from the
    // moment `at` on, as SetPaused(false) then would, but with its start made ahead so that
    // nothing of it is lost at `at`. Asked a few hundred milliseconds ahead; a SetPaused(true)
    // or Stop before `at` keeps it unheard. False when it cannot (its start has not ended, or
    // it has played): it is resumed with SetPaused(false) instead.
    virtual bool ResumeAt(std::chrono::steady_clock::time_point at) {
        (void)at;
        return false;
    }
    // When the last sample of the stream will be heard, by the steady clock, as far as the
    // engine can tell within a few milliseconds while it plays; nullopt when it cannot tell
    // (not started, paused, ended, a queued track to come, its length unknown).
    virtual std::optional<std::chrono::steady_clock::time_point> HeardEnd() const {
        return std::nullopt;
    }
    // Moves the playing position to `seconds` without a new start; false when this engine
    // cannot (the MP3 engine starts anew at a sample instead) or its start has not ended.
    virtual bool SeekInPlace(double seconds) = 0;
    // The decoder whose bands the spectrum view draws; null when the engine has none.
    virtual CMp3Decoder* SpectrumSource() const { return nullptr; }

    // Gapless hand-over. QueueNext asks the playing engine to continue its stream with
    // `path` without a gap once the playing track runs out: the file is opened off the
    // caller's thread, and a file that cannot join (another sample rate, not openable) is
    // silently left out, so the stream ends as it would have. False when this engine cannot
    // take a next track at all (nothing is asked then). Owner's thread, once the start has
    // ended; one track at a time: the next may be asked once the queued one is heard.
    virtual bool QueueNext(const std::string&) { return false; }
    // Forgets what QueueNext asked for; a track already being fed to the device is heard and
    // announced all the same.
    virtual void CancelNext() {}
    // The number of the track being heard (0: the engine's own, then 1, 2, ... for each queued
    // track in turn) and its path.
    virtual int PlayingTrack() const { return 0; }
    virtual std::string PlayingPath() const { return {}; }
    // Once the spectrum view reads SpectrumSource() of the track being heard, frees what the
    // tracks before it held.
    virtual void ReleaseRetired() {}

  protected:
    CPlaybackEngine() = default;
};
