// Test support: running a command and looking at this process's threads.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct CommandResult {
    int status = -1;                // exit status; -1 when it did not run or did not exit
    std::string out;                // standard output, bytes as written
    std::vector<std::string> lines; // standard output split at line feeds
};

// Runs `cmd` through the shell and collects its standard output.
CommandResult RunCommand(const std::string& cmd);

// Threads of this process now (entries of /proc/self/task).
int ThreadCount();

// File descriptors of this process open now (entries of /proc/self/fd).
int DescriptorCount();

// File descriptors of this process open on `path` now (from /proc/self/fd).
int DescriptorsOpenOn(const std::string& path);

} // namespace testsupport
