/*
 * Finds the command named by the first argument in a program-wide list and returns its result as
 * the exit code; without a match it prints the sorted list and returns 2.
 */
#include "Command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace mdprobe {
std::vector<Command>& Commands() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation, whatever the order of the source files.
    static std::vector<Command> commands;
    return commands;
}
} // namespace mdprobe

static int Usage() {
    // A copy, so that sorting for display leaves the shared list as it was.
    auto cmds = mdprobe::Commands();
    std::sort(cmds.begin(), cmds.end(),
              [](const mdprobe::Command& a, const mdprobe::Command& b) {
                  return std::strcmp(a.name, b.name) < 0;
              });
    std::fprintf(stderr, "usage: mdprobe COMMAND ARGS...\n");
    for (const auto& c : cmds)
        std::fprintf(stderr, "  mdprobe %s %s\n", c.name, c.usage);
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    // The command sees its own name as argv[0]: for "mdprobe scan DIR" it gets argc 2 and DIR in
    // argv[1].
    for (const auto& c : mdprobe::Commands())
        if (std::strcmp(c.name, argv[1]) == 0)
            return c.run(argc - 1, argv + 1);
    return Usage();
}
