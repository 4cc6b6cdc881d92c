#include "platform/file/ReplaceFile.h"

#include "platform/file/FileIo.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a save of `path` replaces: path itself, or the final target of a symbolic link
// (renaming over the link would turn it into a plain file and leave the target stale).
// False for a link that leads nowhere or into a loop.
bool SaveTarget(const std::string& path, std::string& target) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = path;
        return true;
    }
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return false;
    target = real;
    free(real);
    return true;
}

} // namespace

bool ReplaceFileContents(const std::string& path, const std::string& data) {
    std::string target;
    if (!SaveTarget(path, target))
        return false;
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Only regular files are replaced: never a folder, a device or a pipe a link leads to.
    if (exists && !S_ISREG(old.st_mode))
        return false;
    static std::atomic<unsigned> serial{0};
    const std::string tmp =
        target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (exists)
        fchmod(fd, old.st_mode & 07777);
    bool ok = WriteFileAt(fd, data.data(), data.size(), 0) && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}
