/*
 * Opens files and moves whole blocks at explicit offsets, looping because a single pread or pwrite
 * may transfer fewer bytes than asked and leaving the descriptor's own position untouched.
 */
#include "platform/file/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int OpenRegularFile(const char* path, int flags, struct stat* st) {
    if (!path)
        return -1;
    const int fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat own;
    // The check runs on the open descriptor, not on the path, so the file tested is the one
    // returned even if the name changes meanwhile.
    struct stat* s = st ? st : &own;
    // Blocking again once it is known to be a regular file (reads of one never wait anyway).
    if (fstat(fd, s) != 0 || !S_ISREG(s->st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

size_t ReadFileAt(int fd, void* buf, size_t n, int64_t pos) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = pread(fd, static_cast<char*>(buf) + done, n - done, off_t(pos + done));
        if (r < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and a negative value an error; both just end the loop with
        // the count so far.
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
