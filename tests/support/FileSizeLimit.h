// Runs code with the process's file size limit lowered, so that writes fail part-way as on
// a full disk. The limit and the handling of SIGXFSZ are restored afterwards.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

// False, and `run` not called, when the limit cannot be lowered.
template <class F> bool WithFileSizeLimit(rlim_t bytes, F&& run) {
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = bytes;
    const bool set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    if (set)
        run();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    return set;
}

} // namespace testsupport
