// melodeck [FILE...]: the command the user runs. While a player runs, a second start hands
// its files over (or raises the player) and ends without loading any of the player's
// libraries: that keeps it to a few milliseconds of CPU, where loading the player's binary
// costs about 25 ms in the dynamic loader alone, all of it competing with the running
// player's window for the processor. Otherwise it takes the one-per-user lock and
// becomes the player (melodeck-player beside it, or in the private program folder once
// installed), passing the lock on so that no other start can slip in between.
#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "app/mpris/HandOver.h"
#include "platform/file/Path.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kPlayerName = "melodeck-player";

// The player's binary: beside this one in a build tree; else at the installed place
// relative to this binary's folder (right whatever prefix both were installed under); and
// without /proc, at the build's own install prefix.
std::string PlayerPath() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return MELODECK_PLAYER_INSTALLED;
    self[n] = '\0';
    std::string dir(self);
    dir.erase(dir.rfind('/') + 1);
    const std::string beside = dir + kPlayerName;
    if (access(beside.c_str(), X_OK) == 0)
        return beside;
    return dir + MELODECK_PLAYER_FROM_COMMAND;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 0) {
        std::vector<std::string> args(argv + 1, argv + argc);
        const CommandLine cl = ParseCommandLine(args, CurrentDirectory());
        // Help, the version and a bad command line are the player's to answer.
        if (cl.action == CommandLine::kRun) {
            CSingleInstance lock;
            switch (lock.Acquire(kInstanceLockName)) {
            case CSingleInstance::kAlreadyRunning:
                if (!cl.files.empty())
                    HandOverFiles(cl.files);
                else
                    RaiseRunningPlayer();
                return 0;
            case CSingleInstance::kFirst:
                lock.PassOnExec();
                break;
            case CSingleInstance::kNoLock:
                break; // the player tries again and runs without it, as it would have
            }
        }
    }
    const std::string player = PlayerPath();
    char* const fallback[] = {const_cast<char*>("melodeck"), nullptr};
    execv(player.c_str(), argc > 0 ? argv : fallback);
    std::fprintf(stderr, "melodeck: cannot start %s: %s\n", player.c_str(), std::strerror(errno));
    return 127;
}
