#include "platform/file/ReplaceFile.h"

#include "platform/file/FileIo.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The text of a symbolic link, however long; false when it cannot be read.
bool LinkText(const std::string& link, size_t size, std::string& text) {
    std::vector<char> buf(size + 2);
    for (;;) {
        const ssize_t n = readlink(link.c_str(), buf.data(), buf.size());
        if (n <= 0)
            return false;
        if (size_t(n) < buf.size()) {
            text.assign(buf.data(), size_t(n));
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

// The file a save of `path` replaces: path itself, or the final target of a symbolic link
// (renaming over the link would turn it into a plain file and leave the target stale).
// As the kernel's protected-symlinks rule has it, a link is followed only when it belongs
// to the user saving or to root: a link another user planted in a shared folder leads
// nowhere. False for such a link, a link that leads nowhere or into a loop.
bool SaveTarget(const std::string& path, std::string& target) {
    constexpr int kMaxLinks = 40; // as the kernel's own limit
    std::string at = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0) {
            if (hop > 0)
                return false; // a dangling link (errno says why)
            target = at;      // a new file
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = at;
            return true;
        }
        if (st.st_uid != geteuid() && st.st_uid != 0) {
            errno = EACCES; // what the kernel answers for such a link
            return false;
        }
        std::string text;
        if (!LinkText(at, size_t(st.st_size), text))
            return false;
        if (text[0] == '/') {
            at = text;
        } else {
            const size_t slash = at.rfind('/');
            at = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + text;
        }
    }
    errno = ELOOP;
    return false;
}

} // namespace

bool ReplaceFileContents(const std::string& path, const std::string& data) {
    std::string target;
    if (!SaveTarget(path, target))
        return false;
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Only regular files are replaced: never a folder, a device or a pipe a link leads to.
    if (exists && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    static std::atomic<unsigned> serial{0};
    const std::string tmp =
        target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (exists)
        fchmod(fd, old.st_mode & 07777);
    errno = 0;
    bool ok = WriteFileAt(fd, data.data(), data.size(), 0) && fsync(fd) == 0;
    int error = ok ? 0 : (errno ? errno : ENOSPC); // a short write sets none
    if (::close(fd) != 0 && ok)
        ok = false, error = errno;
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0)
        ok = false, error = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = error;
        return false;
    }
    return true;
}
