#include "app/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
