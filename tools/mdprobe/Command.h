// mdprobe: runs the program's core units on given input, for scripting and checking.
// Each subcommand lives in its own cmd_*.cpp and registers itself with MDPROBE_COMMAND.
#pragma once

#include <vector>

namespace mdprobe {

struct Command {
    const char* name;
    const char* usage; // one line: arguments and what it prints
    int (*run)(int argc, char** argv); // argv[0] is the subcommand's name
};

std::vector<Command>& Commands();

struct Registrar {
    explicit Registrar(const Command& c) { Commands().push_back(c); }
};

} // namespace mdprobe

#define MDPROBE_COMMAND(ident, name, usage, fn)                                                    \
    static const ::mdprobe::Registrar mdprobe_registrar_##ident({name, usage, fn})
