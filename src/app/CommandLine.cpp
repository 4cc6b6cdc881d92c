/*
 * Turns the argument list into a CommandLine in one left-to-right pass, and holds the texts for
 * the help and version actions. Parsing itself prints nothing and ends nothing. The caller acts on
 * the action field, which stays kRun unless an option changes it.
 */
#include "app/CommandLine.h"

#include "platform/file/Path.h"

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& cwd) {
    CommandLine cl;
    bool options = true;
    for (const std::string& a : args) {
        if (options && a == "--") {
            options = false;
            continue;
        }
        // A lone "-" has size 1 and so counts as a file name.
        if (options && a.size() > 1 && a[0] == '-') {
            // The first deciding option wins: "--help --bad" gives kHelp, "--bad --help" gives
            // kError.
            if (a == "--help" || a == "-h") {
                cl.action = CommandLine::kHelp;
                return cl;
            }
            if (a == "--version") {
                cl.action = CommandLine::kVersion;
                return cl;
            }
            if (a == "--no-session") {
                cl.session = false;
                continue;
            }
            cl.action = CommandLine::kError;
            cl.error = "unknown option " + a + " (a file named so can follow --)";
            cl.files.clear();
            return cl;
        }
        // An empty argument is dropped, before "--" as after it.
        if (!a.empty())
            cl.files.push_back(AbsolutePath(a, cwd));
    }
    return cl;
}

std::string UsageText() {
    return "Usage: melodeck [FILE...]\n"
           "A small skinned audio player. Each FILE (MP3, WAV, WMA, MIDI, MP2, MP1, or an\n"
           "M3U list) is added to the playlist in order; the first one plays.\n"
           "\n"
           "  --no-session  start with an empty list; neither read nor write session.m3u8\n"
           "  --help        show this text and exit\n"
           "  --version     show the version and exit\n"
           "  --            every argument after it is a file, even one starting with '-'\n";
}

std::string VersionText() {
    return "Melodeck 0.91\n";
}
