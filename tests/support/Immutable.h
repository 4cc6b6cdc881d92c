// Makes a file or folder immutable for the life of the object: nobody, root included, can
// then write, truncate, rename or remove it, nor add or remove entries in such a folder.
// Tests run as root, whom permission bits do not stop; this does. Ok() is false when the
// file system does not support the attribute (the test should skip).
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

class Immutable {
  public:
    explicit Immutable(std::string path) : m_path(std::move(path)) { m_ok = Set(true); }
    ~Immutable() {
        if (m_ok)
            Set(false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool Ok() const { return m_ok; }

  private:
    bool Set(bool on) {
        int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    std::string m_path;
    bool m_ok = false;
};

} // namespace testsupport
