// The Debian package, made by CPack from this build tree, as a user meets it: named for its
// version and architecture, depending on what plays every format and on nothing only the
// build needs, clean for lintian; `apt-get install ./melodeck_*.deb` puts the program where
// the desktop finds it, the installed program started as its desktop entry starts it shows
// its window and plays MP3 and WMA into a private null sink, and a purge leaves
// nothing of it behind.
//
// Installing changes the machine: that test runs only as root, and never over a Melodeck
// installed otherwise (it says so and is skipped).
#include "Pcm.h"
#include "PlayerHarness.h"
#include "Process.h"
#include "SoundRig.h"
#include "TempFolder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <glob.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using e2e::Display;
using e2e::Sleep;
using e2e::WaitUntil;
using testsupport::CommandResult;
using testsupport::RunCommand;
using testsupport::SoundRig;
using testsupport::TempFolder;

namespace {

constexpr int kRate = 48000;
const char* const kDesktopEntry = "/usr/share/applications/melodeck.desktop";
const int kIconSizes[] = {16, 32, 48, 64, 128, 256};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// dpkg's state of the package: "installed", "config-files", ... or "" when dpkg does not
// know it.
std::string PackageState() {
    return Trimmed(RunCommand("dpkg-query -W -f='${db:Status-Status}' melodeck 2>/dev/null").out);
}

// The files the package holds, as the desktop and the user find them after installing it.
std::set<std::string> ExpectedFiles() {
    std::set<std::string> files = {"/usr/bin/melodeck",
                                   "/usr/bin/melodeck-launch",
                                   "/usr/libexec/melodeck/melodeck-player",
                                   kDesktopEntry,
                                   "/usr/share/metainfo/io.github.melodeck.metainfo.xml",
                                   "/usr/share/man/man1/melodeck.1.gz",
                                   "/usr/share/man/man1/melodeck-launch.1.gz",
                                   "/usr/share/doc/melodeck/copyright",
                                   "/usr/share/doc/melodeck/changelog.Debian.gz"};
    for (int size : kIconSizes)
        files.insert("/usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                     std::to_string(size) + "/apps/melodeck.png");
    return files;
}

// Why the package must not be installed here, or "" when it may.
std::string ReasonNotToInstall() {
    if (geteuid() != 0)
        return "installing a package needs root";
    const std::string state = PackageState();
    if (!state.empty() && state != "not-installed")
        return "a melodeck package is on this machine already (dpkg state \"" + state +
               "\"); this test installs and purges its own, so remove that one first "
               "(apt-get remove --purge melodeck)";
    for (const std::string& path : ExpectedFiles())
        if (Exists(path))
            return path + " exists: a Melodeck installed from elsewhere (cmake --install "
                          "--prefix /usr?) that the package would overwrite; remove it first";
    return "";
}

// The applications GIO (as a desktop) offers for a MIME type.
std::string AppsFor(const std::string& mimeType) {
    return RunCommand("env -i HOME=/nonexistent PATH=/usr/bin:/bin gio mime " + Quote(mimeType) +
                      " 2>&1")
        .out;
}

// The tone heard over the next `ms` milliseconds in Hz (rounded to 10), 0 for silence.
int Heard(SoundRig& rig, int ms) {
    SoundRig::Recording rec(rig, kRate);
    Sleep(ms);
    const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
    if (left.size() < kRate / 10 || testsupport::Rms(left) < 300)
        return 0;
    return static_cast<int>(std::lround(testsupport::DominantFrequency(left, kRate) / 10) * 10);
}

class DebPackage : public ::testing::Test {
  protected:
    // The package is made once for the suite, from the build tree, into a folder of its own.
    static void SetUpTestSuite() {
        s_out = new TempFolder;
        const CommandResult r = RunCommand(
            "cd " + Quote(s_out->Path()) + " && " + Quote(MELODECK_CPACK) + " -G DEB --config " +
            Quote(std::string(MELODECK_BINARY_DIR) + "/CPackConfig.cmake") + " -B " +
            Quote(s_out->Path()) + " 2>&1");
        s_cpackOutput = r.out;
        glob_t g;
        if (r.status == 0 && glob((s_out->Path() + "/*.deb").c_str(), 0, nullptr, &g) == 0) {
            if (g.gl_pathc == 1)
                s_deb = g.gl_pathv[0];
            globfree(&g);
        }
    }
    static void TearDownTestSuite() {
        delete s_out;
        s_out = nullptr;
        s_deb.clear();
    }
    void SetUp() override {
        ASSERT_FALSE(s_deb.empty()) << "cpack made no one .deb:\n" << s_cpackOutput;
    }

    static std::string Field(const std::string& name) {
        return Trimmed(RunCommand("dpkg-deb -f " + Quote(s_deb) + " " + name).out);
    }

    static TempFolder* s_out;
    static std::string s_deb, s_cpackOutput;
};

TempFolder* DebPackage::s_out = nullptr;
std::string DebPackage::s_deb;
std::string DebPackage::s_cpackOutput;

TEST_F(DebPackage, NamedForItsVersionAndArchitecture) {
    const std::string arch = Trimmed(RunCommand("dpkg --print-architecture").out);
    const std::string version = Field("Version");
    EXPECT_EQ(Field("Package"), "melodeck");
    EXPECT_EQ(Field("Architecture"), arch);
    EXPECT_EQ(version.rfind(std::string(MELODECK_VERSION) + "-", 0), 0u) << version;
    EXPECT_EQ(s_deb.substr(s_deb.rfind('/') + 1), "melodeck_" + version + "_" + arch + ".deb");
}

TEST_F(DebPackage, DependsOnWhatPlaysEveryFormatAndNothingOnlyTheBuildNeeds) {
    std::string depends = Field("Depends");
    // Alternatives count by their first choice.
    std::set<std::string> names;
    std::stringstream in(depends);
    for (std::string item; std::getline(in, item, ',');) {
        std::stringstream words(item);
        std::string name;
        words >> name;
        names.insert(name);
    }
    // Linked (from dpkg-shlibdeps) and loaded at run time (named by the package).
    for (const char* needed :
         {"libmad0", "libpulse0", "libqt6widgets6", "libqt6dbus6", "libgstreamer1.0-0",
          "libfluidsynth3", "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good",
          "gstreamer1.0-plugins-bad", "gstreamer1.0-plugins-ugly", "gstreamer1.0-libav",
          "gstreamer1.0-pulseaudio", "fluid-soundfont-gm", "fonts-arphic-uming"})
        EXPECT_EQ(names.count(needed), 1u) << needed << " missing from: " << depends;
    for (const std::string& name : names) {
        const bool buildOnly = name.size() > 4 && (name.substr(name.size() - 4) == "-dev" ||
                                                   name.find("-dev-") != std::string::npos);
        EXPECT_FALSE(buildOnly || name == "cmake" || name == "build-essential") << name;
    }
    // The sound server is the desktop's own: recommended, not required.
    const std::string recommends = Field("Recommends");
    EXPECT_NE(recommends.find("pulseaudio"), std::string::npos) << recommends;
}

TEST_F(DebPackage, FilesBelongToRootWithTheUsualPermissions) {
    const CommandResult list = RunCommand("dpkg-deb -c " + Quote(s_deb));
    ASSERT_EQ(list.status, 0);
    ASSERT_FALSE(list.lines.empty());
    for (const std::string& line : list.lines) {
        if (line.empty())
            continue;
        std::stringstream words(line);
        std::string mode, owner, size, date, time, path;
        words >> mode >> owner >> size >> date >> time >> path;
        SCOPED_TRACE(line);
        EXPECT_EQ(owner, "root/root");
        const bool program =
            (path.rfind("./usr/bin/", 0) == 0 || path.rfind("./usr/libexec/", 0) == 0) &&
            mode[0] == '-';
        EXPECT_EQ(mode, mode[0] == 'd' ? "drwxr-xr-x" : program ? "-rwxr-xr-x" : "-rw-r--r--");
    }
}

TEST_F(DebPackage, LintianFindsNoError) {
    const CommandResult r = RunCommand("lintian --fail-on error " + Quote(s_deb) + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const std::string& line : r.lines)
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}

TEST_F(DebPackage, InstallsPlaysAndPurgesWithoutTrace) {
    const std::string reason = ReasonNotToInstall();
    if (!reason.empty())
        GTEST_SKIP() << "not installing the package: " << reason;
    ASSERT_EQ(AppsFor("audio/mpeg").find("melodeck.desktop"), std::string::npos);

    // Purged again whatever happens below.
    struct Purge {
        ~Purge() {
            if (PackageState() != "not-installed" && !PackageState().empty())
                RunCommand("apt-get remove --purge -y -o DPkg::Lock::Timeout=300 melodeck 2>&1");
        }
    } purge;
    const CommandResult install =
        RunCommand("cd " + Quote(s_out->Path()) +
                   " && DEBIAN_FRONTEND=noninteractive apt-get install -y "
                   "-o DPkg::Lock::Timeout=300 ./melodeck_*.deb 2>&1");
    ASSERT_EQ(install.status, 0) << install.out;
    ASSERT_EQ(PackageState(), "installed");

    // Its files, and only those, where the desktop looks for them.
    const CommandResult listed = RunCommand("dpkg -L melodeck");
    ASSERT_EQ(listed.status, 0);
    std::set<std::string> files, folders;
    for (const std::string& path : listed.lines)
        if (!path.empty())
            (IsFolder(path) ? folders : files).insert(path);
    EXPECT_EQ(files, ExpectedFiles());
    for (int size : kIconSizes) {
        const std::string path = "/usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/melodeck.png";
        EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(size, size)) << path;
    }
    const std::string entry = testsupport::ReadFile(kDesktopEntry);
    EXPECT_NE(entry.find("\nExec=/usr/bin/melodeck-launch %F\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=melodeck\n"), std::string::npos) << entry;
    for (const char* type : {"audio/mpeg", "audio/x-ms-wma", "audio/midi", "audio/x-mpegurl"})
        EXPECT_NE(AppsFor(type).find("melodeck.desktop"), std::string::npos)
            << type << ": " << AppsFor(type);

    // The installed program, started as its desktop entry starts it, on a private display,
    // into the private null sink.
    SoundRig* rig = SoundRig::Get();
    ASSERT_NE(rig, nullptr) << "the sound rig did not start";
    Display x(Display::Options{});
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    TempFolder home;
    ASSERT_EQ(mkdir((home / "run").c_str(), 0700), 0);
    // The desktop's PATH, and none of this process's settings that would steer the program.
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                          "HOME=" + home.Path(),
                                          "DISPLAY=" + x.Name(),
                                          "XDG_RUNTIME_DIR=" + (home / "run"),
                                          "XDG_CONFIG_HOME",
                                          "QT_QPA_PLATFORM",
                                          "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
    const struct {
        const char* fixture;
        int tone;
    } plays[] = {
        {"mp3/stereo-44100-128k.mp3", 440}, // the program's own decoder
        {"media/tone-440-3s.wma", 440},     // GStreamer's ASF demuxer and libav
    };
    for (const auto& play : plays) {
        SCOPED_TRACE(play.fixture);
        const pid_t pid = e2e::Launch({"/usr/bin/melodeck-launch", e2e::Fixture(play.fixture)}, env,
                                      "/", home / "stderr.log");
        ASSERT_GT(pid, 0);
        std::string main;
        WaitUntil(
            [&] {
                for (const std::string& id : x.WindowsOf(pid)) {
                    const e2e::Rect g = x.Geometry(id);
                    if (g.w == 362 && g.h == 186 &&
                        x.Run("xdotool getwindowname " + id) == "Melodeck\n")
                        main = id;
                }
                return !main.empty();
            },
            15000);
        EXPECT_FALSE(main.empty())
            << "no main window: " << testsupport::ReadFile(home / "stderr.log");
        char exe[4096] = {};
        EXPECT_GT(readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1),
                  0);
        EXPECT_STREQ(exe, "/usr/libexec/melodeck/melodeck-player");
        // A first start builds GStreamer's plugin registry: seconds on a busy machine.
        int tone = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (tone == 0 && std::chrono::steady_clock::now() < end)
            tone = Heard(*rig, 400);
        EXPECT_EQ(tone, play.tone) << testsupport::ReadFile(home / "stderr.log")
                                   << RunCommand("pactl list sink-inputs 2>&1").out;
        e2e::Stop(pid);
    }
    // The launcher kept the settings in the user's configuration folder.
    EXPECT_TRUE(IsFolder(home / ".config/melodeck"));

    const CommandResult remove = RunCommand(
        "DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -o DPkg::Lock::Timeout=300 "
        "melodeck 2>&1");
    ASSERT_EQ(remove.status, 0) << remove.out;
    const std::string state = PackageState();
    EXPECT_TRUE(state.empty() || state == "not-installed") << state;
    for (const std::string& path : files)
        EXPECT_FALSE(Exists(path)) << path;
    for (const std::string& path : folders) {
        if (path.find("melodeck") != std::string::npos) {
            EXPECT_FALSE(Exists(path)) << path;
        }
    }
    glob_t g;
    EXPECT_EQ(glob("/var/lib/dpkg/info/melodeck.*", 0, nullptr, &g), GLOB_NOMATCH);
    globfree(&g);
    EXPECT_EQ(AppsFor("audio/mpeg").find("melodeck.desktop"), std::string::npos);
}

} // namespace
