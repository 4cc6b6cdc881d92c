// The command line: paths in order, absolute and lexically normal, the options, and "--".
#include "app/CommandLine.h"
#include "platform/file/Path.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, EveryArgumentIsAPathMadeAbsoluteInOrder) {
    // Each argument is joined to the working directory and then normalised: "../up/c.m3u" in
    // "/home/u/music" drops "music" and gives "/home/u/up/c.m3u". An argument that is already
    // absolute ignores the directory, and a space needs no quoting by this stage.
    const CommandLine cl =
        ParseCommandLine({"b.mp3", "/m/a.wav", "../up/c.m3u", "sub/d e.mp3"}, "/home/u/music");
    EXPECT_EQ(cl.action, CommandLine::kRun);
    EXPECT_EQ(cl.files, (Args{"/home/u/music/b.mp3", "/m/a.wav", "/home/u/up/c.m3u",
                              "/home/u/music/sub/d e.mp3"}));
    // A working directory of "/" must not leave a doubled slash in the result.
    EXPECT_EQ(ParseCommandLine({"x.mp3"}, "/").files, Args{"/x.mp3"});
    // No arguments means no files, although AbsolutePath turns an empty path into the working
    // directory.
    EXPECT_TRUE(ParseCommandLine({}, "/w").files.empty());
}

TEST(AbsolutePath, MadeAbsoluteAndLexicallyNormal) {
    struct Case {
        const char *path, *cwd, *expected;
    };
    // ".." removes the part before it: in "/a/b", "sub/../../x.mp3" first cancels "sub", then
    // removes "b", leaving "/a/x.mp3". An empty path gives the directory itself, normalised, and
    // an empty directory counts as the root.
    const Case cases[] = {
        {"a.mp3", "/w", "/w/a.mp3"},
        {"./a.mp3", "/w/", "/w/a.mp3"},
        {"../music/x.mp3", "/here", "/music/x.mp3"},
        {"sub/../../x.mp3", "/a/b", "/a/x.mp3"},
        {"/m//n/./o/../p.wav", "/w", "/m/n/p.wav"},
        {"/../../x.mp3", "/w", "/x.mp3"}, // ".." at the root stays there
        {"dir/", "/w", "/w/dir"},
        {"", "/w/./v", "/w/v"},
        {"..", "/", "/"},
        {"x.mp3", "", "/x.mp3"},
        {"/a/...mp3", "/w", "/a/...mp3"}, // not a ".." part
        {"/a/.hidden/b", "/w", "/a/.hidden/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsolutePath(c.path, c.cwd), c.expected) << c.path << " in " << c.cwd;
}

TEST(CommandLine, OptionsBeforeTheEndOfOptions) {
    EXPECT_EQ(ParseCommandLine({"--help"}, "/w").action, CommandLine::kHelp);
    EXPECT_EQ(ParseCommandLine({"a.mp3", "--version", "b.mp3"}, "/w").action,
              CommandLine::kVersion);
    // An unknown option discards the paths read before it, so "a.mp3" is not in the result, and
    // the error text quotes the option.
    const CommandLine bad = ParseCommandLine({"a.mp3", "--shuffle"}, "/w");
    EXPECT_EQ(bad.action, CommandLine::kError);
    EXPECT_NE(bad.error.find("--shuffle"), std::string::npos);
    EXPECT_TRUE(bad.files.empty());
    // After "--" everything is a path; a lone "-" is a path too.
    const CommandLine after = ParseCommandLine({"--", "--help", "-x.mp3", "--"}, "/w");
    EXPECT_EQ(after.action, CommandLine::kRun);
    // Only the first "--" is consumed; the second is a file name like the others.
    EXPECT_EQ(after.files, (Args{"/w/--help", "/w/-x.mp3", "/w/--"}));
    EXPECT_EQ(ParseCommandLine({"-"}, "/w").files, Args{"/w/-"});
    // --no-session anywhere before "--"; a file so named after it.
    EXPECT_TRUE(ParseCommandLine({"a.mp3"}, "/w").session);
    const CommandLine fresh = ParseCommandLine({"a.mp3", "--no-session"}, "/w");
    EXPECT_EQ(fresh.action, CommandLine::kRun);
    EXPECT_FALSE(fresh.session);
    EXPECT_EQ(fresh.files, Args{"/w/a.mp3"});
    const CommandLine named = ParseCommandLine({"--", "--no-session"}, "/w");
    EXPECT_TRUE(named.session);
    EXPECT_EQ(named.files, Args{"/w/--no-session"});
}

TEST(CommandLine, HelpAndVersionTexts) {
    EXPECT_EQ(VersionText(), "Melodeck 0.91\n");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(UsageText().rfind("Usage: melodeck [FILE...]\n", 0), 0u);
    EXPECT_NE(UsageText().find("--version"), std::string::npos);
    EXPECT_NE(UsageText().find("--no-session"), std::string::npos);
}

} // namespace
