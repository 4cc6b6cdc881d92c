/*
 * Runs shell commands and counts this process's threads and descriptors by listing /proc. Each
 * count is a snapshot that other threads may change at once.
 */
#include "Process.h"

#include <climits>
#include <cstdio>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

CommandResult RunCommand(const std::string& cmd) {
    CommandResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // Reads to the end before pclose, so a command with much output is not left blocked on a full
    // pipe.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    size_t start = 0;
    // A final line feed adds no empty line, but empty lines between are kept: "a\n\nb\n" gives
    // "a", "", "b".
    while (start < r.out.size()) {
        size_t end = r.out.find('\n', start);
        if (end == std::string::npos)
            end = r.out.size();
        r.lines.push_back(r.out.substr(start, end - start));
        start = end + 1;
    }
    return r;
}

namespace {
int EntriesOf(const char* folder) {
    int n = 0;
    if (DIR* d = opendir(folder)) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}
} // namespace

int ThreadCount() {
    return EntriesOf("/proc/self/task");
}

int DescriptorCount() {
    return EntriesOf("/proc/self/fd") - 1; // the listing's own descriptor
}

int DescriptorsOpenOn(const std::string& path) {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            char target[PATH_MAX];
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t len = readlink(link.c_str(), target, sizeof target);
            // readlink writes no terminator, hence the length. The match is textual, so path must
            // be absolute and free of symbolic links.
            n += len > 0 && std::string(target, size_t(len)) == path;
        }
        closedir(d);
    }
    return n;
}

} // namespace testsupport
