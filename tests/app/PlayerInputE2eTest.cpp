// The real program given hostile or careless input: a list with a title of 16 KiB, a
// config.cfg planted as another user's link, a position off every screen, two hand-overs
// at once, media-control calls with over-long strings or wrong-typed values, and Play
// while playing.
#include "E2eSuite.h"

#include "TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace e2e;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

constexpr int kCloseX = 315 + 21, kCloseY = 3 + 8;
const char* const kSequential = "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n";
// 2 s of silence, then 30 s of tone.
const char* const kLong = "mp3/vbr-no-header-2s-silence-30s-tone-44100.mp3";

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

class InputTest : public E2eSuite</*tray*/ false, /*sound*/ true> {
  protected:
    static void StartOn(Player& p, const SessionBus& bus, const std::vector<std::string>& args) {
        p.UseSessionBus(bus);
        ASSERT_TRUE(p.Start(args));
        ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
        ASSERT_TRUE(WaitUntil(
            [&] { return bus.Run("playerctl -l").find("melodeck") != std::string::npos; }, 10000))
            << bus.Run("playerctl -l");
    }
    static std::string Call(const SessionBus& bus, const std::string& method,
                            const std::string& args = "", int* status = nullptr) {
        return Trim(bus.Run("gdbus call --session -d org.mpris.MediaPlayer2.melodeck -o "
                            "/org/mpris/MediaPlayer2 -m " +
                                method + " " + args,
                            status));
    }
    static std::string Get(const SessionBus& bus, const std::string& property) {
        return Call(bus, "org.freedesktop.DBus.Properties.Get",
                    "org.mpris.MediaPlayer2.Player " + property);
    }
    static std::vector<std::string> Tracks(const SessionBus& bus) {
        std::string text = Call(bus, "org.freedesktop.DBus.Properties.Get",
                                "org.mpris.MediaPlayer2.TrackList Tracks");
        std::vector<std::string> ids;
        for (size_t at = text.find("'/"); at != std::string::npos; at = text.find("'/", at + 1)) {
            const size_t end = text.find('\'', at + 1);
            ids.push_back(text.substr(at + 1, end - at - 1));
            at = end;
        }
        return ids;
    }
    static long long Position(const SessionBus& bus) {
        const std::string v = Get(bus, "Position"); // (<int64 1000000>,)
        const size_t at = v.find_first_of("0123456789");
        return at == std::string::npos ? -1 : std::atoll(v.c_str() + at);
    }
};

TEST_F(InputTest, ARowWithASixteenKibTitleLeavesTheWindowAnswering) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    TempFolder dir;
    const std::string list = dir / "long.m3u";
    WriteFile(list, "#EXTM3U\n#EXTINF:2," + std::string(16384, 'W') + "\n" + (dir / "x.mp3") +
                        "\n#EXTINF:3,Short\n" + (dir / "y.mp3") + "\n");
    Player p(X(), kSequential);
    StartOn(p, bus, {list});
    ASSERT_TRUE(WaitUntil([&] { return Tracks(bus).size() == 2; }, 5000));
    // The row is painted again and again (shown, scrolled to, selected); each answer below
    // waits for the window's thread.
    for (int i = 0; i < 5; ++i) {
        int status = -1;
        const std::string got = Call(bus, "org.freedesktop.DBus.Properties.Get",
                                     "org.mpris.MediaPlayer2.TrackList Tracks", &status);
        EXPECT_EQ(status, 0) << got;
    }
    Call(bus, "org.mpris.MediaPlayer2.Quit");
    EXPECT_EQ(p.WaitForExit(10000), 0);
}

TEST_F(InputTest, AConfigLinkOfAnotherUserIsLeftAloneAndTheLossIsSaid) {
    if (geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs root";
    TempFolder victim;
    const std::string target = victim / "notes.txt";
    WriteFile(target, "someone else's file\n");
    Player p(X());
    const std::string link = p.Folder() + "/config.cfg";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0); // nobody's link
    ASSERT_TRUE(p.Start());
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    Sleep(800); // the fade-in
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(10000), 0);
    EXPECT_EQ(ReadFile(target), "someone else's file\n");
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const std::string err = p.Stderr();
    EXPECT_NE(err.find("melodeck: cannot write " + link), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(InputTest, APositionOffEveryScreenIsMovedOntoTheScreenAndSavedThere) {
    for (const char* position : {"-5000,-5000", "5000,4000"}) {
        SCOPED_TRACE(position);
        Player p(X(), std::string("WndPosition:") + position +
                          "\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
        ASSERT_TRUE(p.Start());
        const std::string main = p.WaitForMainWindow();
        ASSERT_FALSE(main.empty()) << p.Stderr();
        const Rect g = X().Geometry(main);
        // Whole on the 1024 x 768 screen, in the corner nearest where it was asked.
        EXPECT_EQ(g.x, position[0] == '-' ? 0 : 1024 - 362);
        EXPECT_EQ(g.y, position[0] == '-' ? 0 : 768 - 186);
        // The playlist window keeps its place below the main window.
        const Rect l = X().Geometry(p.PlaylistWindow());
        EXPECT_EQ(l.x, g.x);
        EXPECT_EQ(l.y, g.y + 186 + 10);
        Sleep(800);
        p.Click(kCloseX, kCloseY);
        EXPECT_EQ(p.WaitForExit(10000), 0);
        EXPECT_EQ(p.ConfigText(), "WndPosition:" + std::to_string(g.x) + "," + std::to_string(g.y) +
                                      "\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
    }
}

TEST_F(InputTest, TwoHandOversAtOnceEachArriveWholeAndInOrder) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    TempFolder dir;
    constexpr int kEach = 800;
    std::vector<std::string> a, b;
    for (int i = 0; i < kEach; ++i) {
        a.push_back(dir / ("a" + std::to_string(i) + ".wav"));
        b.push_back(dir / ("b" + std::to_string(i) + ".wav"));
    }
    Player p(X(), kSequential);
    StartOn(p, bus, {});
    Player first(X()), second(X());
    for (Player* s : {&first, &second}) {
        s->ShareRuntimeFolder(p);
        s->UseSessionBus(bus);
    }
    ASSERT_TRUE(first.Start(a));
    ASSERT_TRUE(second.Start(b));
    EXPECT_EQ(first.WaitForExit(20000), 0);
    EXPECT_EQ(second.WaitForExit(20000), 0);
    ASSERT_TRUE(WaitUntil([&] { return Tracks(bus).size() == 2u * kEach; }, 20000))
        << Tracks(bus).size();
    // The rows' files in order, as the track list's metadata gives them.
    std::string ids;
    for (const std::string& id : Tracks(bus))
        ids += (ids.empty() ? "'" : ", '") + id + "'";
    const std::string meta =
        Call(bus, "org.mpris.MediaPlayer2.TrackList.GetTracksMetadata", "\"[" + ids + "]\"");
    std::string order; // one letter per row
    const std::string key = "file://" + dir.Path() + "/";
    for (size_t at = meta.find(key); at != std::string::npos; at = meta.find(key, at + 1))
        order += meta[at + key.size()];
    ASSERT_EQ(order.size(), 2u * kEach) << meta.substr(0, 2000);
    // One call's files, then the other's: the letter changes once.
    int changes = 0;
    for (size_t i = 1; i < order.size(); ++i)
        changes += order[i] != order[i - 1];
    EXPECT_EQ(changes, 1) << order;
    Call(bus, "org.mpris.MediaPlayer2.Quit");
    EXPECT_EQ(p.WaitForExit(10000), 0);
}

TEST_F(InputTest, BadMediaControlCallsAreRefusedAsInvalidArguments) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    Player p(X(), kSequential);
    StartOn(p, bus, {Fixture(kLong)});
    ASSERT_TRUE(WaitUntil([&] { return Tracks(bus).size() == 1; }, 5000));
    const std::string invalid = "org.freedesktop.DBus.Error.InvalidArgs";
    struct Case {
        const char* name;
        std::string method, args;
    };
    const std::string longUri = "'file:///" + std::string(20000, 'u') + ".mp3'";
    const Case cases[] = {
        {"an over-long URI", "org.mpris.MediaPlayer2.Player.OpenUri", longUri},
        {"a path over the system's limit", "org.mpris.MediaPlayer2.Player.OpenUri",
         "'file:///" + std::string(5000, 'u') + "'"},
        {"an over-long handed-over path", "io.github.melodeck.Open.OpenFiles",
         "\"[b'/" + std::string(5000, 'p') + "']\""},
        {"a string for the volume", "org.freedesktop.DBus.Properties.Set",
         "org.mpris.MediaPlayer2.Player Volume \"<'loud'>\""},
        {"a number for the loop status", "org.freedesktop.DBus.Properties.Set",
         "org.mpris.MediaPlayer2.Player LoopStatus \"<3>\""},
        {"a string for shuffle", "org.freedesktop.DBus.Properties.Set",
         "org.mpris.MediaPlayer2.Player Shuffle \"<'yes'>\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        const std::string got = Call(bus, c.method, c.args, &status);
        EXPECT_NE(status, 0);
        EXPECT_NE(got.find(invalid), std::string::npos) << got.substr(0, 300);
    }
    EXPECT_EQ(Tracks(bus).size(), 1u);
    EXPECT_EQ(Get(bus, "LoopStatus"), "(<'Playlist'>,)");
    EXPECT_EQ(Get(bus, "Shuffle"), "(<false>,)");
    // Well-typed values are still taken; reading and a read-only property as before.
    int status = -1;
    Call(bus, "org.freedesktop.DBus.Properties.Set",
         "org.mpris.MediaPlayer2.Player LoopStatus \"<'Track'>\"", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Get(bus, "LoopStatus"), "(<'Track'>,)");
    const std::string readOnly = Call(bus, "org.freedesktop.DBus.Properties.Set",
                                      "org.mpris.MediaPlayer2.Player Position \"<int64 5>\"");
    EXPECT_NE(readOnly.find("org.freedesktop.DBus.Error.PropertyReadOnly"), std::string::npos)
        << readOnly;
    const std::string all =
        Call(bus, "org.freedesktop.DBus.Properties.GetAll", "org.mpris.MediaPlayer2.Player");
    EXPECT_NE(all.find("'PlaybackStatus'"), std::string::npos) << all;
    EXPECT_NE(all.find("'CanControl': <true>"), std::string::npos) << all;
    Call(bus, "org.mpris.MediaPlayer2.Quit");
    EXPECT_EQ(p.WaitForExit(10000), 0);
}

TEST_F(InputTest, PlayWhilePlayingLeavesTheTrackPlayingOn) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    Player p(X(), kSequential);
    StartOn(p, bus, {Fixture(kLong)});
    long long before = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            before = Position(bus);
            return before >= 2000000;
        },
        10000))
        << before;
    Call(bus, "org.mpris.MediaPlayer2.Player.Play");
    EXPECT_GE(Position(bus), before) << "the track started again";
    EXPECT_EQ(Get(bus, "PlaybackStatus"), "(<'Playing'>,)");
    Call(bus, "org.mpris.MediaPlayer2.Quit");
    EXPECT_EQ(p.WaitForExit(10000), 0);
}

} // namespace
