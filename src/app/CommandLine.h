// The command line of `melodeck [FILE...]`.
//
// Every argument is a track (or list) path, taken in order; a relative one is made
// absolute against the working directory. Before "--" an argument that starts with '-'
// is an option: --help and --version print and end the program; any other is refused.
// After "--" every argument is a path, whatever it starts with. --no-session starts with an
// empty list and leaves the session file alone.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    enum Action { kRun, kHelp, kVersion, kError } action = kRun;
    std::vector<std::string> files; // absolute paths, in order
    bool session = true;            // false: --no-session
    std::string error;              // for kError: one line saying what was wrong
};

// args: the arguments without the program's name. cwd: the working directory.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& cwd);

// What --help and --version print (each ends with a line feed).
std::string UsageText();
std::string VersionText();
