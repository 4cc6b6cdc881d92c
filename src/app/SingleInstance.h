// One instance per user: an exclusive lock (flock) on a file named "Melodeck" in the
// user's runtime folder ($XDG_RUNTIME_DIR), or, without one, /tmp/Melodeck-<uid>. The
// kernel drops the lock when the process ends, even after a crash, so no stale lock is
// ever left behind.
//
// A lock file that cannot be opened or locked for another reason, or one in /tmp that
// belongs to someone else, does not stop the program: it then runs without the lock.
#pragma once

#include <string>

class CSingleInstance {
  public:
    enum Result {
        kFirst,          // the lock is ours while this object lives
        kAlreadyRunning, // another process of this user holds it
        kNoLock,         // no lock could be taken; run all the same
    };

    CSingleInstance() = default;
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the lock named `name` in the folder LockFolder() gives.
    Result Acquire(const std::string& name);
    const std::string& Path() const { return m_path; }

    // $XDG_RUNTIME_DIR when it is set to an absolute path, else empty (the lock then
    // lives in /tmp with the user id in its name).
    static std::string RuntimeFolder();
    static std::string LockPath(const std::string& name);

  private:
    int m_fd = -1;
    std::string m_path;
};
