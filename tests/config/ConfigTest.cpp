/*
 * Checks how the four-line config.cfg is read and written, by running LoadConfig and SaveConfig on
 * real files in a temporary folder. A load either takes the values of the four lines and returns
 * 1, or returns 0 and gives the defaults 200, 200, 0, 1, 1. Saves are judged by the bytes on disk,
 * by loading them again and, where config.cfg is a link, by the target's text and mode and the
 * folders' entry counts. Cases that share a path overwrite the previous case's file or remove what
 * they made; the link cases each get a folder of their own.
 */
#include "app/Config.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

// One config.cfg text and what LoadConfig must make of it. A row with loaded 0 expects the
// defaults for every setting, even where other lines of the text are good, so half a file is never
// taken over.
struct LoadCase {
    const char* name;
    std::string text;
    int loaded;
    int x, y, topMost, showPlayList;
    // Unsigned, so the texts -1 and 4294967295 both load as 0xFFFFFFFF.
    uint32_t playMode;
};

TEST(ConfigFile, LoadTable) {
    // Longer than an int's digits and than the 499 characters kept of a line. After the 12
    // characters of "WndPosition:" only 487 digits fit, so x saturates while the comma and the
    // second number are cut off and y is 0. The next line must still be found as TopMost, so the
    // cut-off rest may not count as a line.
    const std::string longDigits(600, '7');
    // A key may stand after other text, but the value is read from the key's length onwards:
    // "xxTopMost:1" loses its first 8 characters, leaving "t:1", which gives 0. The binary row
    // passes its length of 16 because its first byte is zero and would otherwise end the string at
    // once.
    const LoadCase cases[] = {
        {"written form", "WndPosition:10,20\r\nTopMost:1\r\nPlayList:0\r\nPlayMode:2\r\n", 1, 10,
         20, 1, 0, 2},
        {"LF line ends", "WndPosition:10,20\nTopMost:1\nPlayList:0\nPlayMode:2\n", 1, 10, 20, 1, 0,
         2},
        {"no final line end", "WndPosition:1,2\nTopMost:0\nPlayList:1\nPlayMode:0", 1, 1, 2, 0, 1,
         0},
        {"negative position", "WndPosition:-20,35\nTopMost:0\nPlayList:1\nPlayMode:1\n", 1, -20, 35,
         0, 1, 1},
        {"fifth line ignored", "WndPosition:1,2\nTopMost:0\nPlayList:1\nPlayMode:1\nJunk\n", 1, 1,
         2, 0, 1, 1},
        {"text before a key drops the key's length",
         "WndPosition:1,2\nxxTopMost:1\nPlayList:1\nPlayMode:1\n", 1, 1, 2, 0, 1, 1},
        {"atoi stops at the first non-digit",
         "WndPosition: 5x,  +6y\nTopMost: 1z\nPlayList:abc\nPlayMode:-1\n", 1, 5, 6, 1, 0,
         0xFFFFFFFFu},
        {"unsigned play mode read back",
         "WndPosition:0,0\nTopMost:0\nPlayList:1\nPlayMode:4294967295\n", 1, 0, 0, 0, 1,
         0xFFFFFFFFu},
        {"missing second coordinate is 0", "WndPosition:100\nTopMost:0\nPlayList:1\nPlayMode:1\n",
         1, 100, 0, 0, 1, 1},
        {"no coordinates", "WndPosition:\nTopMost:0\nPlayList:1\nPlayMode:1\n", 1, 0, 0, 0, 1, 1},
        {"huge numbers saturate; a line is cut after 499 characters",
         "WndPosition:" + longDigits + ",-" + longDigits + "\nTopMost:" + longDigits +
             "\nPlayList:1\nPlayMode:1\n",
         1, 2147483647, 0, 2147483647, 1, 1},
        {"negative saturates",
         "WndPosition:1,-" + longDigits.substr(0, 100) + "\nTopMost:0\nPlayList:1\nPlayMode:1\n", 1,
         1, -2147483647 - 1, 0, 1, 1},
        {"wrong case key gives defaults", "WndPosition:1,2\nTopmost:1\nPlayList:0\nPlayMode:2\n", 0,
         200, 200, 0, 1, 1},
        {"empty line gives defaults", "WndPosition:1,2\n\nPlayList:0\nPlayMode:2\n", 0, 200, 200, 0,
         1, 1},
        {"missing line gives defaults", "WndPosition:1,2\nTopMost:1\nPlayList:0\n", 0, 200, 200, 0,
         1, 1},
        {"empty file gives defaults", "", 0, 200, 200, 0, 1, 1},
        {"key beyond 499 characters is not seen",
         std::string(500, ' ') + "WndPosition:1,2\nTopMost:1\nPlayList:0\nPlayMode:2\n", 0, 200,
         200, 0, 1, 1},
        {"binary junk", std::string("\0\xFF\x01WndPosition\0:", 16), 0, 200, 200, 0, 1, 1},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "config.cfg", c.text);
        ConfigSettings s;
        s.x = 7; // earlier values never survive a failed load
        EXPECT_EQ(LoadConfig(dir.Path(), s), c.loaded);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.topMost, c.topMost);
        EXPECT_EQ(s.showPlayList, c.showPlayList);
        EXPECT_EQ(s.playMode, c.playMode);
    }
}

TEST(ConfigFile, FirstStartHasDefaultsAndSaveWritesFourLines) {
    TempFolder dir;
    ConfigSettings s;
    // Differs from the default, so the 200 below can only come from the failed load. Those
    // defaults are then what the save writes.
    s.x = 1;
    EXPECT_EQ(FileExists(ConfigPath(dir.Path())), 0);
    EXPECT_EQ(LoadConfig(dir.Path(), s), 0);
    EXPECT_EQ(s.x, 200);
    ASSERT_TRUE(SaveConfig(dir.Path(), s));
    EXPECT_EQ(FileExists(ConfigPath(dir.Path())), 1);
    EXPECT_EQ(ReadFile(dir / "config.cfg"),
              "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
}

TEST(ConfigFile, SavedValuesReadBack) {
    TempFolder dir;
    const ConfigSettings cases[] = {
        {-20, 35, 1, 0, 2},
        {0, 0, 0, 1, 0},
        {-2147483647 - 1, 2147483647, 5, -3, 0xFFFFFFFFu}, // written back unchanged
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SaveConfig(dir.Path(), c));
        ConfigSettings back;
        ASSERT_EQ(LoadConfig(dir.Path(), back), 1);
        EXPECT_EQ(back.x, c.x);
        EXPECT_EQ(back.y, c.y);
        EXPECT_EQ(back.topMost, c.topMost);
        EXPECT_EQ(back.showPlayList, c.showPlayList);
        EXPECT_EQ(back.playMode, c.playMode);
    }
    // The file still holds the last case. Reading back alone would not tell how the mode was
    // written, since "-1" loads as the same value; the text must be the unsigned number.
    EXPECT_NE(ReadFile(dir / "config.cfg").find("PlayMode:4294967295\r\n"), std::string::npos);
}

// Two ways to fail: the folder does not exist, or the write hits a limit of 10 bytes, less than
// the first line needs. The second must leave the old text whole, not cut short or empty.
TEST(ConfigFile, FailedSaveKeepsTheOldFile) {
    TempFolder dir;
    EXPECT_FALSE(SaveConfig(dir / "missing", ConfigSettings()));
    const std::string old = "WndPosition:1,2\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n";
    WriteFile(dir / "config.cfg", old);
    // Starts true so that the check below passes only if SaveConfig itself returned false.
    bool ok = true;
    ASSERT_TRUE(
        testsupport::WithFileSizeLimit(10, [&] { ok = SaveConfig(dir.Path(), ConfigSettings()); }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadFile(dir / "config.cfg"), old);
}

// Counts files, links and folders alike, hidden ones too, so a leftover temporary file shows up. A
// folder that cannot be opened counts as 0.
int EntryCount(const std::string& folder) {
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
        closedir(d);
    }
    return n;
}

// Serves as both user and group id when a link is given away.
constexpr uid_t kNobody = 65534;

struct LinkCase {
    std::string name; // also the case's folder
    // Links made in the case's folder ("base" holds config.cfg), and what each points to.
    std::vector<std::pair<std::string, std::string>> links;
    bool saved; // the settings reach dotfiles/config.cfg; otherwise the save fails
    // A link that belongs to another user (nobody), planted in a shared folder.
    std::string foreign = "";
};

// A save through links must replace the text of the file at their end and keep that file's mode
// and the links themselves. Where it must fail, dotfiles/config.cfg keeps its old text, also in
// the cases whose links never lead to it.
TEST(ConfigFile, SaveThroughLinksWritesTheirTarget) {
    TempFolder dir;
    const LinkCase cases[] = {
        {"relative", {{"base/config.cfg", "../dotfiles/config.cfg"}}, true},
        {"absolute", {{"base/config.cfg", dir / "absolute/dotfiles/config.cfg"}}, true},
        {"chain",
         {{"base/config.cfg", "../dotfiles/link.cfg"}, {"dotfiles/link.cfg", "config.cfg"}},
         true},
        {"dangling", {{"base/config.cfg", "../dotfiles/missing.cfg"}}, false},
        {"loop",
         {{"base/config.cfg", "../dotfiles/a.cfg"}, {"dotfiles/a.cfg", "../base/config.cfg"}},
         false},
        {"folder", {{"base/config.cfg", "../dotfiles"}}, false},
        {"another user's link",
         {{"base/config.cfg", "../dotfiles/config.cfg"}},
         false,
         "base/config.cfg"},
        {"another user's link in a chain",
         {{"base/config.cfg", "../dotfiles/link.cfg"}, {"dotfiles/link.cfg", "config.cfg"}},
         false,
         "dotfiles/link.cfg"},
    };
    const std::string old = "WndPosition:1,2\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n";
    ConfigSettings settings;
    settings.x = 33;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only root may give a link away. Without root the case counts as a failure instead of
        // passing unseen, and the remaining cases still run.
        if (!c.foreign.empty() && geteuid() != 0) {
            ADD_FAILURE() << "giving a link to another user needs root; case not run";
            continue;
        }
        const std::string root = dir / c.name;
        // The empty name comes first: mkdir makes one level at a time, so the case's own folder
        // must exist before the two inside it.
        for (const char* folder : {"", "/base", "/dotfiles"})
            ASSERT_EQ(mkdir((root + folder).c_str(), 0755), 0);
        const std::string target = root + "/dotfiles/config.cfg";
        WriteFile(target, old);
        // Set explicitly because the umask affects the mode of a new file; a save that made a new
        // file with default rights would then be noticed.
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        int linksInDotfiles = 0;
        for (const auto& link : c.links) {
            ASSERT_EQ(symlink(link.second.c_str(), (root + "/" + link.first).c_str()), 0);
            // Adds 1 when the link's name begins with the 9 characters "dotfiles/"; the entry
            // count at the end needs this number.
            linksInDotfiles += link.first.compare(0, 9, "dotfiles/") == 0;
        }
        if (!c.foreign.empty()) {
            // lchown changes the owner of the link itself; chown would follow it and change the
            // target instead.
            ASSERT_EQ(lchown((root + "/" + c.foreign).c_str(), kNobody, kNobody), 0);
        }
        // Cleared so that a nonzero value after a failed save was set during that save.
        errno = 0;

        EXPECT_EQ(SaveConfig(root + "/base", settings), c.saved);
        if (!c.saved) {
            EXPECT_NE(errno, 0) << "a failed save says why";
        }
        EXPECT_EQ(ReadFile(target),
                  c.saved ? "WndPosition:33,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n"
                          : old);
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        // The mask drops the file type bits, leaving only the permission bits to compare.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        // Every link is still the same link, and no file was left or made beside them.
        for (const auto& link : c.links) {
            char text[4096];
            ssize_t n = readlink((root + "/" + link.first).c_str(), text, sizeof text);
            ASSERT_GT(n, 0);
            // readlink adds no ending zero, so the length it returned bounds the text.
            EXPECT_EQ(std::string(text, size_t(n)), link.second);
        }
        // Each case has one link in base and nothing else. In dotfiles the chain case, for
        // example, has config.cfg and link.cfg, so 2; a created missing.cfg or a leftover file
        // would raise the count.
        EXPECT_EQ(EntryCount(root + "/base"), 1);
        EXPECT_EQ(EntryCount(root + "/dotfiles"), 1 + linksInDotfiles);
    }
}

// The load must come back promptly whatever stands at the path: anything but a regular file gives
// the defaults, and a huge file is read no further than needed.
TEST(ConfigFile, OnlyTheHeadOfARegularFileIsRead) {
    TempFolder dir;
    const std::string path = dir / "config.cfg";
    const std::string four = "WndPosition:10,20\nTopMost:1\nPlayList:0\nPlayMode:2\n";
    struct Case {
        const char* name;
        // Makes the object at the path. It runs inside the loop, not when the table is built,
        // because all cases use the same path.
        std::function<void()> make;
        int loaded;
    };
    const Case cases[] = {
        // Without a writer the open would wait for ever.
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, 0},
        // Read on, it would never end.
        {"a link to a device", [&] { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }, 0},
        {"a folder", [&] { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }, 0},
        {"four lines, then a gigabyte",
         [&] {
             WriteFile(path, four);
             ASSERT_EQ(truncate(path.c_str(), off_t(1) << 30), 0); // sparse
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        ConfigSettings s;
        EXPECT_EQ(LoadConfig(dir.Path(), s), c.loaded);
        EXPECT_EQ(s.x, c.loaded ? 10 : 200);
        EXPECT_EQ(s.playMode, c.loaded ? 2u : 1u);
        // Clears the path for the next case, since mkfifo, symlink and mkdir fail on an existing
        // name. For the link, rm removes the link and not the device.
        ASSERT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0);
    }
}

} // namespace
