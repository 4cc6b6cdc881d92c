// Test support: a private PulseAudio server with a null sink (tests/support/pulse-rig.sh),
// started once per test process and stopped when the process ends, and recordings of the
// sink's monitor.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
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

    // Stops the server (SIGSTOP) for the life of the object, as a desktop's sound server that
    // hangs: it keeps its connections but answers nothing until the object ends. Should the
    // object live longer than `limitSeconds` (a test hanging on the server), a watchdog
    // resumes the server and ends the process with a message.
    class Freeze {
      public:
        Freeze(SoundRig& rig, int limitSeconds);
        ~Freeze();
        Freeze(const Freeze&) = delete;
        Freeze& operator=(const Freeze&) = delete;

      private:
        pid_t m_server = -1;
        std::thread m_watchdog;
        std::mutex m_lock;
        std::condition_variable m_cond;
        bool m_over = false;
    };

    // The server's process id (the first process the rig started), or -1.
    pid_t ServerPid() const;

    ~SoundRig();

  private:
    SoundRig() = default;
    bool Start();
    std::string m_dir;
};

} // namespace testsupport
