#include "platform/file/FileIo.h"

#include <cerrno>
#include <unistd.h>

size_t ReadFileAt(int fd, void* buf, size_t n, int64_t pos) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = pread(fd, static_cast<char*>(buf) + done, n - done, off_t(pos + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += size_t(r);
    }
    return done;
}

bool WriteFileAt(int fd, const void* buf, size_t n, int64_t pos) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = pwrite(fd, static_cast<const char*>(buf) + done, n - done, off_t(pos + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}
