/*
 * Drives a private sound server through the rig script and records what it plays. Get must come
 * before the code under test connects, since it sets the environment that leads clients to the
 * server. Recording and Freeze then act on the script's processes by signals, using process ids
 * the script reports.
 */
#include "SoundRig.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {
std::string Script() {
    return std::string(MELODECK_SOURCE_DIR) + "/tests/support/pulse-rig.sh";
}

std::string Run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    // Failure is reported as empty output, so a command whose success matters has to print
    // something.
    if (pclose(p) != 0)
        out.clear();
    return out;
}

std::unique_ptr<SoundRig> g_rig;

// parec is not our child (the rig script started it), so once it exits it may stay a zombie
// until its new parent reaps it: a zombie has ended.
bool Running(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(f, line))
        return false;
    // The name in parentheses may itself hold spaces or a ')', so the state letter is found from
    // the last one.
    size_t p = line.rfind(')');
    return p != std::string::npos && p + 2 < line.size() && line[p + 2] != 'Z';
}
} // namespace

SoundRig* SoundRig::Get() {
    static bool tried = false;
    if (!tried) {
        // Set before starting, so a failed start is not tried again and later calls return null.
        tried = true;
        std::unique_ptr<SoundRig> rig(new SoundRig);
        if (rig->Start())
            g_rig = std::move(rig);
        // Stop the server at normal exit; the rig's watcher covers crashes.
        std::atexit([] { g_rig.reset(); });
    }
    return g_rig.get();
}

bool SoundRig::Start() {
    char tmpl[] = "/tmp/melodeck-rig-XXXXXX";
    if (!mkdtemp(tmpl))
        return false;
    // Stored before the script runs, so the destructor also cleans up after a failed start.
    m_dir = tmpl;
    std::string env =
        Run("RIG_OWNER_PID=" + std::to_string(getpid()) + " " + Script() + " start " + m_dir);
    if (env.empty()) {
        std::fprintf(stderr, "SoundRig: the PulseAudio server did not start\n");
        return false;
    }
    setenv("PULSE_SERVER", ("unix:" + m_dir + "/native").c_str(), 1);
    setenv("PULSE_SINK", "melodeck_null", 1);
    return true;
}

pid_t SoundRig::ServerPid() const {
    std::ifstream f(m_dir + "/pids");
    long pid = -1;
    // Zero and negative ids are refused because kill would take them as process groups.
    return f >> pid && pid > 0 ? pid_t(pid) : pid_t(-1);
}

SoundRig::Freeze::Freeze(SoundRig& rig, int limitSeconds) : m_server(rig.ServerPid()) {
    if (m_server <= 0 || kill(m_server, SIGSTOP) != 0) {
        std::fprintf(stderr, "SoundRig: the server could not be stopped\n");
        std::abort();
    }
    // Started in the body, not the initialiser list: the thread uses the mutex, condition and
    // flag, which are declared after it.
    m_watchdog = std::thread([this, limitSeconds] {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_cond.wait_for(lock, std::chrono::seconds(limitSeconds), [this] { return m_over; }))
            return;
        // _Exit skips destructors and exit handlers, so the server has to be resumed here first.
        kill(m_server, SIGCONT);
        std::fprintf(stderr, "SoundRig: still waiting on the stopped server after %d s\n",
                     limitSeconds);
        std::_Exit(3);
    });
}

SoundRig::Freeze::~Freeze() {
    {
        // The lock must be released before join, as the watchdog needs it to wake and see m_over.
        std::lock_guard<std::mutex> lock(m_lock);
        m_over = true;
        m_cond.notify_all();
    }
    m_watchdog.join();
    kill(m_server, SIGCONT);
}

SoundRig::~SoundRig() {
    if (!m_dir.empty()) {
        Run(Script() + " stop " + m_dir);
        Run("rm -rf " + m_dir);
    }
}

SoundRig::Recording::Recording(SoundRig& rig, int rate) {
    static int n = 0;
    m_file = rig.Dir() + "/rec" + std::to_string(n++) + ".raw";
    std::string pid =
        Run("RIG_OWNER_PID=" + std::to_string(getpid()) + " RIG_RATE=" + std::to_string(rate) +
            " " + Script() + " record " + rig.Dir() + " " + m_file);
    m_pid = pid.empty() ? -1 : std::atoi(pid.c_str());
    // Wait until parec is connected and writing, so the start of a sound is not lost.
    for (int i = 0; i < 200; ++i) {
        std::ifstream f(m_file, std::ios::binary | std::ios::ate);
        if (f && f.tellg() > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SoundRig::Recording::~Recording() {
    Stop();
}

size_t SoundRig::Recording::Frames() const {
    std::ifstream f(m_file, std::ios::binary | std::ios::ate);
    // A frame is two 16-bit samples, 4 bytes; a partly written one is not counted.
    return f ? size_t(f.tellg()) / 4 : 0;
}

std::vector<int16_t> SoundRig::Recording::Stop() {
    std::vector<int16_t> samples;
    if (m_pid <= 0)
        return samples;
    kill(m_pid, SIGTERM);
    // The file is read after the recorder has ended, or after about 2 s, so that its last writes
    // are included. Clearing m_pid makes a second Stop, such as the destructor's, return nothing.
    for (int i = 0; i < 200 && Running(m_pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_pid = -1;
    std::ifstream f(m_file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    samples.resize(bytes.size() / 2);
    std::copy(bytes.begin(), bytes.begin() + samples.size() * 2,
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

} // namespace testsupport
