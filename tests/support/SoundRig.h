// Test support: a private PulseAudio server with a null sink (tests/support/pulse-rig.sh),
// started once per test process and stopped when the process ends, and recordings of the
// sink's monitor.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class SoundRig {
  public:
    // Starts the server on first use and points PULSE_SERVER and PULSE_SINK of this
    // process at it. Returns null (and says why on stderr) when it cannot start.
    static SoundRig* Get();

    const std::string& Dir() const { return m_dir; }

    // Records the sink's monitor as s16le stereo at `rate` until Stop().
    class Recording {
      public:
        Recording(SoundRig& rig, int rate);
        ~Recording();
        // Ends the recording and returns the interleaved stereo samples.
        std::vector<int16_t> Stop();
        // Sample frames recorded so far (what the recorder has received; it lags the sink by
        // the recorder's latency, about 20 ms).
        size_t Frames() const;

      private:
        pid_t m_pid = -1;
        std::string m_file;
    };

    ~SoundRig();

  private:
    SoundRig() = default;
    bool Start();
    std::string m_dir;
};

} // namespace testsupport
