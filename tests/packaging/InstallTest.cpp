// `cmake --install` from the build tree, staged into a temporary DESTDIR: the files land
// where the desktop looks for them, the desktop entry and the AppStream metadata pass their
// validators, and the launcher the desktop entry runs starts the program in its
// configuration folder with every file name intact.
#include "Process.h"
#include "TempFolder.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using testsupport::CommandResult;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

// One shell word holding exactly `s`, whatever bytes it has.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Words(const std::vector<std::string>& args) {
    std::string out;
    for (const std::string& a : args)
        out += " " + Quote(a);
    return out;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

mode_t Mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

CommandResult Install(const std::string& destdir, const std::string& prefix) {
    std::string cmd = std::string("cd /");
    if (!destdir.empty())
        cmd += " && DESTDIR=" + Quote(destdir) + " && export DESTDIR";
    cmd += " && " + Quote(MELODECK_CMAKE) + " --install " + Quote(MELODECK_BINARY_DIR);
    if (!prefix.empty())
        cmd += " --prefix " + Quote(prefix);
    return RunCommand(cmd + " 2>&1");
}

// A stand-in for the program: records its working directory and its arguments, each ended
// by a NUL byte, into `record` (written whole, then renamed into place).
void WriteFakeProgram(const std::string& path, const std::string& record) {
    WriteFile(path, "#!/bin/sh\n"
                    "rec=" +
                        Quote(record) +
                        "\n"
                        "{ printf '%s\\0' \"$(pwd -P)\"; for a do printf '%s\\0' \"$a\"; done; }"
                        " > \"$rec.part\" && mv \"$rec.part\" \"$rec\"\n");
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

struct Started {
    std::string folder;
    std::vector<std::string> args;
};

Started ReadRecord(const std::string& record) {
    const std::string bytes = ReadFile(record);
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(bytes.substr(start, end - start));
    if (fields.empty())
        return {};
    return {fields[0], std::vector<std::string>(fields.begin() + 1, fields.end())};
}

// File names a file manager may hand over, as absolute paths under `dir`.
std::vector<std::string> AwkwardNames(const std::string& dir, bool plainBytesOnly) {
    std::vector<std::string> names = {"with space.mp3",
                                      "it's \"quoted\".mp3",
                                      "new\nline.mp3",
                                      "-leading-dash.mp3",
                                      "--",
                                      "$HOME `id` *.m3u",
                                      "back\\slash\ttab.wav",
                                      "  spaces around  .mid"};
    if (!plainBytesOnly)
        names.push_back("\xff\xfe latin-1 \xe9.wma");
    for (std::string& n : names)
        n = dir + "/" + n;
    return names;
}

class StagedInstall : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_stage = new TempFolder;
        const CommandResult r = Install(s_stage->Path(), "");
        s_installOutput = r.out;
        s_installStatus = r.status;
    }
    static void TearDownTestSuite() {
        delete s_stage;
        s_stage = nullptr;
    }
    void SetUp() override { ASSERT_EQ(s_installStatus, 0) << s_installOutput; }

    static std::string Staged(const std::string& rel) {
        return s_stage->Path() + MELODECK_INSTALL_PREFIX + "/" + rel;
    }

    // Runs the staged launcher from `startDir` with only the given environment and the fake
    // program first on PATH; returns its exit status and what it wrote.
    CommandResult Launch(const std::string& startDir, const std::vector<std::string>& env,
                         const std::vector<std::string>& args, const std::string& launcher = "") {
        std::string cmd = "cd " + Quote(startDir) + " && env -i";
        cmd += " PATH=" + Quote(m_tmp / "fakebin") + ":/usr/bin:/bin";
        cmd += Words(env);
        cmd += " " + Quote(launcher.empty() ? Staged("bin/melodeck-launch") : launcher);
        return RunCommand(cmd + Words(args) + " 2>&1");
    }

    void SetUpFake() {
        ASSERT_EQ(mkdir((m_tmp / "fakebin").c_str(), 0755), 0);
        WriteFakeProgram(m_tmp / "fakebin/melodeck", m_tmp / "record");
    }

    static TempFolder* s_stage;
    static std::string s_installOutput;
    static int s_installStatus;
    TempFolder m_tmp;
};

TempFolder* StagedInstall::s_stage = nullptr;
std::string StagedInstall::s_installOutput;
int StagedInstall::s_installStatus = -1;

TEST_F(StagedInstall, PutsEveryFileWhereTheDesktopLooks) {
    std::vector<std::pair<std::string, bool>> files = {
        {"bin/melodeck-launch", true},
        {"share/applications/melodeck.desktop", false},
        {"share/metainfo/io.github.melodeck.metainfo.xml", false},
    };
    if (MELODECK_HAS_PROGRAM) {
        files.push_back({"bin/melodeck", true});
        files.push_back({"libexec/melodeck/melodeck-player", true});
    }
    for (const auto& [rel, executable] : files) {
        SCOPED_TRACE(rel);
        ASSERT_TRUE(Exists(Staged(rel)));
        EXPECT_EQ(access(Staged(rel).c_str(), X_OK) == 0, executable);
    }
    // Nothing is written outside the staging folder's prefix.
    const CommandResult outside =
        RunCommand("cd " + Quote(s_stage->Path()) + " && find . -type f ! -path " +
                   Quote("." + std::string(MELODECK_INSTALL_PREFIX) + "/*"));
    EXPECT_EQ(outside.out, "");
}

TEST_F(StagedInstall, IconInEverySizeOfTheTheme) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string path = Staged("share/icons/hicolor/" + std::to_string(size) + "x" +
                                        std::to_string(size) + "/apps/melodeck.png");
        SCOPED_TRACE(path);
        QImageReader reader(QString::fromStdString(path));
        EXPECT_EQ(reader.format(), "png");
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(size, size));
        // The round emblem: clear in the corners, opaque in the middle.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(size - 1, size - 1)), 0);
        EXPECT_EQ(qAlpha(img.pixel(size / 4, size / 2)), 255);
    }
}

TEST_F(StagedInstall, DesktopEntryAndMetadataPassTheirValidators) {
    const struct {
        std::string cmd;
        bool silent; // desktop-file-validate passes with hints: a clean entry prints nothing
    } checks[] = {
        {"desktop-file-validate " + Quote(Staged("share/applications/melodeck.desktop")), true},
        {"appstreamcli validate --no-net --strict " +
             Quote(Staged("share/metainfo/io.github.melodeck.metainfo.xml")),
         false},
        // The metadata's launchable is the desktop entry that was installed beside it.
        {"appstreamcli validate-tree --no-net --strict " + Quote(Staged("")), false},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.cmd);
        const CommandResult r = RunCommand(c.cmd + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(!c.silent || r.out.empty()) << r.out;
    }
}

TEST_F(StagedInstall, LauncherStartsTheProgramInItsFolderWithEveryNameIntact) {
    SetUpFake();
    ASSERT_EQ(mkdir((m_tmp / "start").c_str(), 0755), 0);
    std::vector<std::string> names = AwkwardNames("/music", false);
    const std::vector<std::string> relative = {"-relative dash.mp3", "--", "sub dir/x.mp3"};
    std::vector<std::string> args = names;
    args.insert(args.end(), relative.begin(), relative.end());

    const CommandResult r = Launch(
        m_tmp / "start", {"HOME=" + (m_tmp / "home"), "XDG_CONFIG_HOME=" + (m_tmp / "cfg")}, args);
    ASSERT_EQ(r.status, 0) << r.out;
    const Started s = ReadRecord(m_tmp / "record");
    EXPECT_EQ(s.folder, m_tmp / "cfg/melodeck");
    std::vector<std::string> expected = {"--"};
    expected.insert(expected.end(), names.begin(), names.end());
    for (const std::string& rel : relative)
        expected.push_back((m_tmp / "start") + "/" + rel);
    EXPECT_EQ(s.args, expected);
}

TEST_F(StagedInstall, LauncherFolderFollowsTheBaseDirectoryRules) {
    SetUpFake();
    const std::string home = m_tmp / "home";
    const struct {
        const char* name;
        std::vector<std::string> env;
        std::string folder;
    } cases[] = {
        {"XDG_CONFIG_HOME set, parents missing",
         {"HOME=" + home, "XDG_CONFIG_HOME=" + (m_tmp / "a/b/c")},
         m_tmp / "a/b/c/melodeck"},
        {"XDG_CONFIG_HOME unset", {"HOME=" + home}, home + "/.config/melodeck"},
        {"XDG_CONFIG_HOME empty", {"HOME=" + home, "XDG_CONFIG_HOME="}, home + "/.config/melodeck"},
        {"XDG_CONFIG_HOME relative, ignored",
         {"HOME=" + home, "XDG_CONFIG_HOME=relative/cfg"},
         home + "/.config/melodeck"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unlink((m_tmp / "record").c_str());
        const CommandResult r = Launch(m_tmp.Path(), c.env, {"/music/a.mp3"});
        ASSERT_EQ(r.status, 0) << r.out;
        const Started s = ReadRecord(m_tmp / "record");
        EXPECT_EQ(s.folder, c.folder);
        EXPECT_EQ(s.args, (std::vector<std::string>{"--", "/music/a.mp3"}));
        // A configuration folder the launcher makes is the user's alone.
        EXPECT_EQ(Mode(c.folder), 0700u);
    }
    EXPECT_FALSE(Exists(m_tmp / "relative"));
}

TEST_F(StagedInstall, LauncherLeavesAnExistingFolderAndItsSettingsAlone) {
    SetUpFake();
    const std::string folder = m_tmp / "cfg/melodeck";
    ASSERT_EQ(system(("mkdir -p " + Quote(folder)).c_str()), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    const std::string settings = "WndPosition:10,20\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:2\r\n";
    WriteFile(folder + "/config.cfg", settings);

    const CommandResult r = Launch(
        m_tmp.Path(), {"HOME=" + (m_tmp / "home"), "XDG_CONFIG_HOME=" + (m_tmp / "cfg")}, {});
    ASSERT_EQ(r.status, 0) << r.out;
    const Started s = ReadRecord(m_tmp / "record");
    EXPECT_EQ(s.folder, folder);
    EXPECT_EQ(s.args, std::vector<std::string>{"--"});
    EXPECT_EQ(ReadFile(folder + "/config.cfg"), settings);
    EXPECT_EQ(Mode(folder), 0755u);
}

TEST_F(StagedInstall, LauncherFailsClearlyWhenTheFolderCannotBeMade) {
    SetUpFake();
    WriteFile(m_tmp / "cfg", "a file where the folder should be");
    const CommandResult r =
        Launch(m_tmp.Path(), {"HOME=" + (m_tmp / "home"), "XDG_CONFIG_HOME=" + (m_tmp / "cfg")},
               {"/music/a.mp3"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("melodeck-launch: cannot create " + (m_tmp / "cfg/melodeck")),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(Exists(m_tmp / "record"));
}

TEST_F(StagedInstall, TheCommandBecomesThePlayerInstalledWithItWhereverThePrefixMoves) {
    if (!MELODECK_HAS_PROGRAM)
        GTEST_SKIP() << "the program is not built here";
    // The staged tree moved under another prefix, as a relocated install would be.
    const std::string moved = m_tmp / "moved";
    ASSERT_EQ(system(("mkdir -p " + Quote(moved) + " && cp -a " + Quote(Staged("bin")) + " " +
                      Quote(Staged("libexec")) + " " + Quote(moved))
                         .c_str()),
              0);
    // Only the player answers --version: the command hands everything but a run over as is.
    const CommandResult r = RunCommand(Quote(moved + "/bin/melodeck") + " --version 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("Melodeck ", 0), 0u) << r.out;
    const CommandResult gone = RunCommand("rm -r " + Quote(moved + "/libexec") + " && " +
                                          Quote(moved + "/bin/melodeck") + " --version 2>&1");
    EXPECT_EQ(gone.status, 127);
    EXPECT_NE(gone.out.find("melodeck: cannot start "), std::string::npos) << gone.out;
}

TEST_F(StagedInstall, LauncherFindsTheProgramBesideItWhenPathLacksIt) {
    // The launcher and a stand-in program together in a folder that is not on PATH.
    const std::string bin = m_tmp / "prefix/bin";
    ASSERT_EQ(system(("mkdir -p " + Quote(bin) + " && cp " + Quote(Staged("bin/melodeck-launch")) +
                      " " + Quote(bin))
                         .c_str()),
              0);
    WriteFakeProgram(bin + "/melodeck", m_tmp / "record");
    ASSERT_EQ(mkdir((m_tmp / "fakebin").c_str(), 0755), 0); // on PATH, but empty

    // Started by a relative name from the folder above, as a user may.
    const CommandResult r =
        Launch(m_tmp / "prefix", {"HOME=" + (m_tmp / "home")}, {"song.mp3"}, "bin/melodeck-launch");
    ASSERT_EQ(r.status, 0) << r.out;
    const Started s = ReadRecord(m_tmp / "record");
    EXPECT_EQ(s.folder, m_tmp / "home/.config/melodeck");
    EXPECT_EQ(s.args, (std::vector<std::string>{"--", (m_tmp / "prefix") + "/song.mp3"}));
}

// The desktop entry as a desktop runs it (GIO's launcher), installed under a prefix whose
// name needs the entry's quoting: the files reach the program through the launcher intact.
TEST(DesktopEntry, OpensFilesThroughTheLauncher) {
    TempFolder tmp;
    const std::string prefix = tmp / "my \"apps\" $HOME `x` it's (here)#";
    const CommandResult install = Install("", prefix);
    ASSERT_EQ(install.status, 0) << install.out;
    ASSERT_EQ(mkdir((tmp / "fakebin").c_str(), 0755), 0);
    WriteFakeProgram(tmp / "fakebin/melodeck", tmp / "record");
    const std::vector<std::string> names = AwkwardNames(tmp / "music", true);

    const std::string cmd = "cd / && env -i HOME=" + Quote(tmp / "home") +
                            " PATH=" + Quote(tmp / "fakebin") + ":/usr/bin:/bin gio launch " +
                            Quote(prefix + "/share/applications/melodeck.desktop") + Words(names);
    const CommandResult r = RunCommand(cmd + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    // GIO starts the entry and returns without waiting for it.
    for (int i = 0; i < 200 && !Exists(tmp / "record"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Started s = ReadRecord(tmp / "record");
    EXPECT_EQ(s.folder, tmp / "home/.config/melodeck");
    std::vector<std::string> expected = {"--"};
    expected.insert(expected.end(), names.begin(), names.end());
    EXPECT_EQ(s.args, expected);
}

} // namespace
