// One instance per user: an exclusive lock (flock) on a file named "Melodeck" in the
// user's runtime folder ($XDG_RUNTIME_DIR), or, without one, /tmp/Melodeck-<uid>. The
// kernel drops the lock when the process ends, even after a crash, so no stale lock is
// ever left behind.
//
// A lock file that cannot be opened or locked for another reason, or one in /tmp that
// belongs to someone else, does not stop the program: it then runs without the lock.
//
// The melodeck command takes the lock and keeps it across its exec of the player: the
// descriptor stays open, its number in MELODECK_LOCK_FD, so no other start can slip in
// between the two.
#pragma once

#include <string>

// The lock's name: one player per user.
constexpr const char* kInstanceLockName = "Melodeck";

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

    // Lets the held lock outlive an exec: the descriptor stays open in the new program and
    // MELODECK_LOCK_FD names it. This object no longer owns it.
    void PassOnExec();
    // Takes over a lock named `name` passed by PassOnExec before an exec, and removes
    // the variable so that no program this one starts inherits it. False, with nothing
    // taken, when none was passed or the descriptor is not that lock held by us.
    bool TakePassed(const std::string& name);
    const std::string& Path() const { return m_path; }

    // $XDG_RUNTIME_DIR when it is set to an absolute path, else empty (the lock then
    // lives in /tmp with the user id in its name).
    static std::string RuntimeFolder();
    static std::string LockPath(const std::string& name);

  private:
    int m_fd = -1;
    std::string m_path;
};
