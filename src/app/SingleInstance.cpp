#include "app/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kPassedFdVariable = "MELODECK_LOCK_FD";
}

CSingleInstance::~CSingleInstance() {
    if (m_fd >= 0)
        close(m_fd); // closing drops the lock
}

std::string CSingleInstance::RuntimeFolder() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    return dir && dir[0] == '/' ? std::string(dir) : std::string();
}

std::string CSingleInstance::LockPath(const std::string& name) {
    const std::string dir = RuntimeFolder();
    if (!dir.empty())
        return dir + "/" + name;
    return "/tmp/" + name + "-" + std::to_string(getuid());
}

CSingleInstance::Result CSingleInstance::Acquire(const std::string& name) {
    m_path = LockPath(name);
    // Never follow a link planted under the name, and in a shared folder never use a file
    // that someone else owns: it could be held to keep us from starting.
    const int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return kNoLock;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return kNoLock;
    }
    int r;
    do {
        r = flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? kAlreadyRunning : kNoLock;
    }
    m_fd = fd;
    return kFirst;
}

void CSingleInstance::PassOnExec() {
    if (m_fd < 0)
        return;
    const int flags = fcntl(m_fd, F_GETFD);
    if (flags < 0 || fcntl(m_fd, F_SETFD, flags & ~FD_CLOEXEC) != 0 ||
        setenv(kPassedFdVariable, std::to_string(m_fd).c_str(), 1) != 0)
        return; // then the lock is dropped at the exec, and the player takes it again
    m_fd = -1;
}

bool CSingleInstance::TakePassed(const std::string& name) {
    const char* text = std::getenv(kPassedFdVariable);
    if (!text)
        return false;
    char* end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    const bool number = end != text && *end == '\0' && fd > 2 && fd < 65536;
    unsetenv(kPassedFdVariable);
    if (!number)
        return false;
    // Only our own lock file, the one this name gives, is taken: an inherited descriptor
    // of anything else is left alone.
    m_path = LockPath(name);
    struct stat held, named;
    if (fstat(int(fd), &held) != 0 || lstat(m_path.c_str(), &named) != 0 ||
        !S_ISREG(held.st_mode) || held.st_uid != getuid() || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino)
        return false;
    // Locking again through the same open file keeps the lock it holds (or takes it when
    // free); it fails only when another process holds it.
    if (flock(int(fd), LOCK_EX | LOCK_NB) != 0) {
        close(int(fd));
        return false;
    }
    const int flags = fcntl(int(fd), F_GETFD);
    if (flags >= 0)
        fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    m_fd = int(fd);
    return true;
}
