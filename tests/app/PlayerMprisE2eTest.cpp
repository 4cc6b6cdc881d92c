// The real program on a private session bus, driven as a media player by playerctl and
// gdbus: the transport with its sound, the play order shown by menu 157 and saved at Quit,
// the volume, no signal while nothing changes, the track list following a drag in the list
// box, OpenUri, files handed over by a second start (two at once arrive each whole);
// over-long strings and wrong-typed values refused as invalid arguments, Play while playing
// changing nothing, a title of 16 KiB not holding the window up; and without a session
// bus, the program as before.
#include "E2eSuite.h"
#include "MprisBus.h"

#include "Pcm.h"
#include "SoundRig.h"
#include "TagBytes.h"
#include "TempFolder.h"

#include <QColor>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace e2e;
using testsupport::SoundRig;
using testsupport::TempFolder;

namespace {

constexpr int kRate = 48000;
constexpr int kMenuX = 3 + 14, kMenuY = 3 + 8;
const char* const kLow = "mp3/stereo-32000-96k.mp3";
const char* const kMiddle = "mp3/stereo-44100-128k.mp3";
const char* const kHigh = "mp3/mono-44100-64k.mp3";
// 2 s of silence, then 30 s of tone: long enough for play that changes nothing.
const char* const kLong = "mp3/vbr-no-header-2s-silence-30s-tone-44100.mp3";
const char* const kSequential = "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n";

class MprisTest : public E2eSuite</*tray*/ false, /*sound*/ true> {
  protected:
    // Loudness heard over the next half second (a tone at full volume is far above 300).
    static double Loudness() {
        SoundRig::Recording rec(*s_rig, kRate);
        Sleep(500);
        return testsupport::Rms(testsupport::Channel(rec.Stop(), 0));
    }

    static std::string Call(const SessionBus& bus, const std::string& method,
                            const std::string& args = "", int* status = nullptr) {
        return Trim(bus.Run("gdbus call --session -d org.mpris.MediaPlayer2.melodeck -o "
                            "/org/mpris/MediaPlayer2 -m " +
                                method + " " + args,
                            status));
    }
    static std::string Get(const SessionBus& bus, const std::string& interface,
                           const std::string& property) {
        return Call(bus, "org.freedesktop.DBus.Properties.Get",
                    "org.mpris.MediaPlayer2" + interface + " " + property);
    }
    // The track list's ids ("(<[objectpath '/org/melodeck/track/1', ...]>,)" as words).
    static std::vector<std::string> Tracks(const SessionBus& bus) {
        std::string text = Get(bus, ".TrackList", "Tracks");
        std::vector<std::string> ids;
        for (size_t at = text.find("'/"); at != std::string::npos; at = text.find("'/", at + 1)) {
            const size_t end = text.find('\'', at + 1);
            ids.push_back(text.substr(at + 1, end - at - 1));
            at = end;
        }
        return ids;
    }
    // Microseconds into the track, as Position gives them.
    static long long PositionUs(const SessionBus& bus) {
        const std::string v = Get(bus, ".Player", "Position"); // (<int64 1000000>,)
        const size_t at = v.find("int64 ");
        return at == std::string::npos ? -1 : std::atoll(v.c_str() + at + 6);
    }
    // The play order's mark in menu 157: 0 first, 1 middle, 2 last, -1 none or several.
    int MarkedOrder(Player& p) {
        const std::vector<double> marks = SubmenuMarks(
            X(), p, [&] { p.Click(kMenuX, kMenuY); }, "m");
        if (marks.size() != 1 || marks[0] < 0)
            return -1;
        return marks[0] < 0.33 ? 0 : marks[0] < 0.67 ? 1 : 2;
    }
};

TEST_F(MprisTest, PlayerctlPlaysStopsSkipsSetsTheOrderAndQuits) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    // The first track lasts while it is stopped and played again: four times the 3 s tone in
    // one stream (the next track starts as soon as one ends).
    TempFolder dir;
    const std::string low = testsupport::ReadFile(Fixture(kLow));
    testsupport::WriteFile(dir / "low.mp3", low + low + low + low);
    Player p(X(), kSequential);
    StartOn(p, bus, {dir / "low.mp3", Fixture(kMiddle), Fixture(kLong)});

    // The file named plays.
    EXPECT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Playing"; }, 5000));
    EXPECT_GT(Loudness(), 300);
    EXPECT_EQ(Ctl(bus, "metadata xesam:url"), "file://" + (dir / "low.mp3"));
    EXPECT_EQ(Ctl(bus, "metadata mpris:trackid"), "'/org/melodeck/track/1'");

    Ctl(bus, "stop");
    EXPECT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Stopped"; }, 3000));
    Sleep(300);
    EXPECT_LT(Loudness(), 30);
    Ctl(bus, "play");
    EXPECT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Playing"; }, 3000));
    EXPECT_GT(Loudness(), 300);
    Ctl(bus, "next");
    EXPECT_TRUE(WaitUntil(
        [&] { return Ctl(bus, "metadata xesam:url") == "file://" + Fixture(kMiddle); }, 3000))
        << Ctl(bus, "metadata");
    Ctl(bus, "next");
    EXPECT_TRUE(WaitUntil(
        [&] { return Ctl(bus, "metadata xesam:url") == "file://" + Fixture(kLong); }, 3000))
        << Ctl(bus, "metadata");

    // Steady play announces nothing; a change is announced.
    {
        SessionBus::Signals heard(bus);
        Sleep(5000);
        EXPECT_EQ(heard.Count(""), 0) << heard.Text();
        Ctl(bus, "volume 0.5");
        EXPECT_TRUE(WaitUntil([&] { return heard.Count("PropertiesChanged") == 1; }, 3000))
            << heard.Text();
    }
    EXPECT_NEAR(std::atof(Ctl(bus, "volume").c_str()), 0.5, 0.001);

    // The play order: LoopStatus and Shuffle as menu 157 marks it.
    EXPECT_EQ(Ctl(bus, "loop"), "Playlist");
    EXPECT_EQ(Ctl(bus, "shuffle"), "Off");
    EXPECT_EQ(MarkedOrder(p), 1);
    Ctl(bus, "loop Track");
    EXPECT_EQ(Ctl(bus, "loop"), "Track");
    EXPECT_EQ(MarkedOrder(p), 0);
    Ctl(bus, "shuffle On");
    EXPECT_EQ(Ctl(bus, "shuffle"), "On");
    EXPECT_EQ(Ctl(bus, "loop"), "Playlist");
    EXPECT_EQ(MarkedOrder(p), 2);
    Ctl(bus, "loop None"); // random stays random
    EXPECT_EQ(MarkedOrder(p), 2);

    // Quit is Exit: the settings are written and the program ends.
    Call(bus, "org.mpris.MediaPlayer2.Quit");
    EXPECT_EQ(p.WaitForExit(5000), 0);
    EXPECT_EQ(p.ConfigText(), "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:2\r\n");
}

TEST_F(MprisTest, TrackListFollowsHandedOverFilesOpenUriAndADrag) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    TempFolder dir;
    // The first track plays through the whole test: four times the 3 s tone in one stream
    // (the next track starts as soon as it ends).
    const std::string middle = testsupport::ReadFile(Fixture(kMiddle));
    testsupport::WriteFile(dir / "a.mp3", middle + middle + middle + middle);
    testsupport::WriteFile(dir / "b.mp3", testsupport::ReadFile(Fixture(kLow)));
    testsupport::WriteFile(dir / "c.mp3", testsupport::ReadFile(Fixture(kHigh)));
    testsupport::WriteFile(dir / "list.m3u", "#EXTM3U\nb.mp3\nc.mp3\n");
    TagFields tag;
    tag.title = "Tagged Title";
    tag.artist = "Some Artist";
    const std::string odd = dir / "sp ace \xC3\xA9#.mp3";
    testsupport::WriteFile(odd, testsupport::ReadFile(Fixture(kHigh)) + TagBytes(tag));

    Player p(X(), kSequential);
    StartOn(p, bus, {});
    // Before a track gave the volume slider its range: full, and not to be set.
    EXPECT_EQ(Get(bus, ".Player", "Volume"), "(<1.0>,)");
    Ctl(bus, "volume 0.3");
    EXPECT_EQ(Get(bus, ".Player", "Volume"), "(<1.0>,)");
    EXPECT_TRUE(Tracks(bus).empty());
    EXPECT_EQ(Ctl(bus, "status"), "Stopped");

    SessionBus::Signals heard(bus);
    // A second start hands its files over and ends; the list loads as a list.
    Player second(X());
    second.ShareRuntimeFolder(p);
    second.UseSessionBus(bus);
    ASSERT_TRUE(second.Start({dir / "a.mp3", dir / "list.m3u"}));
    EXPECT_EQ(second.WaitForExit(10000), 0);
    EXPECT_EQ(second.Stderr(), "");
    const std::vector<std::string> ids = {"/org/melodeck/track/1", "/org/melodeck/track/2",
                                          "/org/melodeck/track/3"};
    EXPECT_TRUE(WaitUntil([&] { return Tracks(bus) == ids; }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Playing"; }, 3000));
    EXPECT_EQ(Ctl(bus, "metadata xesam:url"), "file://" + (dir / "a.mp3"));
    EXPECT_GT(Loudness(), 300);
    EXPECT_TRUE(WaitUntil([&] { return heard.Count("TrackListReplaced") == 1; }, 3000))
        << heard.Text();
    // Metadata of the entries asked, in the order asked; unknown ids left out.
    const std::string asked = Call(bus, "org.mpris.MediaPlayer2.TrackList.GetTracksMetadata",
                                   "\"[objectpath '/org/melodeck/track/3', "
                                   "'/org/melodeck/track/99', '/org/melodeck/track/1']\"");
    const size_t c = asked.find("file://" + (dir / "c.mp3"));
    const size_t a = asked.find("file://" + (dir / "a.mp3"));
    EXPECT_NE(c, std::string::npos) << asked;
    EXPECT_NE(a, std::string::npos) << asked;
    EXPECT_LT(c, a) << asked;
    EXPECT_EQ(asked.find("track/99"), std::string::npos) << asked;

    // A real drag in the list box: row 2 up to row 1. Row 0, the playing one, is selected:
    // its red band gives the rows' place and height.
    const Rect list = X().Geometry(p.PlaylistWindow());
    const Rect box{list.x + 1, list.y + 23, 340, 319};
    int top = -1, height = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QImage img = X().Screenshot(box);
            top = -1, height = 0;
            for (int y = 0; y < img.height(); ++y) {
                const QColor px(img.pixel(300, y));
                const bool red = px.red() > 150 && px.green() < 60 && px.blue() < 60;
                if (red && top < 0)
                    top = y;
                if (red)
                    height = y - top + 1;
                else if (top >= 0)
                    break;
            }
            return top >= 0 && height >= 8;
        },
        3000))
        << "no selected row seen";
    auto rowY = [&](int row) { return box.y + top + row * height + height / 2; };
    const int x = box.x + 100;
    X().MoveTo(x, rowY(2));
    X().Xdotool("click 1");
    Sleep(700); // not a double click
    X().Xdotool("mousedown 1");
    Sleep(150);
    for (int step = 1; step <= 4; ++step) {
        X().MoveTo(x, rowY(2) - height * step / 4);
        Sleep(80);
    }
    X().Xdotool("mouseup 1");
    const std::vector<std::string> moved = {ids[0], ids[2], ids[1]};
    EXPECT_TRUE(WaitUntil([&] { return Tracks(bus) == moved; }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return heard.Count("TrackListReplaced") == 2; }, 3000))
        << heard.Text();
    EXPECT_EQ(Ctl(bus, "metadata mpris:trackid"), "'" + ids[0] + "'") << "the playing track stayed";

    // OpenUri: a local file, percent-encoded, appended and played; its tag gives the title
    // and the artist. Other schemes are refused.
    const std::string uri = "file://" + dir.Path() + "/sp%20ace%20%C3%A9%23.mp3";
    Ctl(bus, "open '" + uri + "'");
    EXPECT_TRUE(WaitUntil([&] { return Tracks(bus).size() == 4; }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return Ctl(bus, "metadata xesam:url") == uri; }, 3000))
        << Ctl(bus, "metadata");
    EXPECT_EQ(Ctl(bus, "metadata xesam:title"), "Tagged Title");
    EXPECT_EQ(Ctl(bus, "metadata xesam:artist"), "Some Artist");
    EXPECT_EQ(Ctl(bus, "metadata mpris:trackid"), "'/org/melodeck/track/4'");
    int status = 0;
    Call(bus, "org.mpris.MediaPlayer2.Player.OpenUri", "'http://example.com/x.mp3'", &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(Tracks(bus).size(), 4u);
    EXPECT_TRUE(WaitUntil([&] { return heard.Count("TrackListReplaced") == 3; }, 3000))
        << heard.Text();

    Call(bus, "org.mpris.MediaPlayer2.Quit");
    EXPECT_EQ(p.WaitForExit(5000), 0);
    EXPECT_EQ(p.Stderr(), "");
}

TEST_F(MprisTest, WithoutASessionBusItRunsAndASecondStartEndsSilently) {
    Player p(X());
    ASSERT_TRUE(p.Start({Fixture(kMiddle)}));
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    EXPECT_GT(Loudness(), 300);
    Player second(X());
    second.ShareRuntimeFolder(p);
    ASSERT_TRUE(second.Start({Fixture(kHigh)}));
    EXPECT_EQ(second.WaitForExit(5000), 0);
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(p.Stderr(), "");
    EXPECT_EQ(second.Stderr(), "");
}

// Hostile or careless calls, and a list with a title of 16 KiB.

TEST_F(MprisTest, ARowWithASixteenKibTitleLeavesTheWindowAnswering) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    TempFolder dir;
    const std::string list = dir / "long.m3u";
    testsupport::WriteFile(list, "#EXTM3U\n#EXTINF:2," + std::string(16384, 'W') + "\n" +
                                     (dir / "x.mp3") + "\n#EXTINF:3,Short\n" + (dir / "y.mp3") +
                                     "\n");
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

TEST_F(MprisTest, TwoHandOversAtOnceEachArriveWholeAndInOrder) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    TempFolder dir;
    // Real tracks (links to one), so that adding each row reads its file.
    constexpr int kEach = 1500;
    std::vector<std::string> a, b;
    for (int i = 0; i < kEach; ++i) {
        a.push_back(dir / ("a" + std::to_string(i) + ".mp3"));
        b.push_back(dir / ("b" + std::to_string(i) + ".mp3"));
        ASSERT_EQ(symlink(Fixture(kLow).c_str(), a.back().c_str()), 0);
        ASSERT_EQ(symlink(Fixture(kLow).c_str(), b.back().c_str()), 0);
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

TEST_F(MprisTest, BadMediaControlCallsAreRefusedAsInvalidArguments) {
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
    EXPECT_EQ(Get(bus, ".Player", "LoopStatus"), "(<'Playlist'>,)");
    EXPECT_EQ(Get(bus, ".Player", "Shuffle"), "(<false>,)");
    // Well-typed values are still taken; reading and a read-only property as before.
    int status = -1;
    Call(bus, "org.freedesktop.DBus.Properties.Set",
         "org.mpris.MediaPlayer2.Player LoopStatus \"<'Track'>\"", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Get(bus, ".Player", "LoopStatus"), "(<'Track'>,)");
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

TEST_F(MprisTest, PlayWhilePlayingLeavesTheTrackPlayingOn) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    Player p(X(), kSequential);
    StartOn(p, bus, {Fixture(kLong)});
    long long before = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            before = PositionUs(bus);
            return before >= 2000000;
        },
        10000))
        << before;
    Call(bus, "org.mpris.MediaPlayer2.Player.Play");
    EXPECT_GE(PositionUs(bus), before) << "the track started again";
    EXPECT_EQ(Get(bus, ".Player", "PlaybackStatus"), "(<'Playing'>,)");
    Call(bus, "org.mpris.MediaPlayer2.Quit");
    EXPECT_EQ(p.WaitForExit(10000), 0);
}

} // namespace
