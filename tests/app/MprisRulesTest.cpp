// The media-control translations: the play-order table both ways, the volume slider as a
// fraction, track ids, and file URIs both ways.
#include "app/mpris/MprisRules.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(MprisRulesTest, PlayOrderAsLoopStatusAndShuffle) {
    struct Shown {
        int mode;
        const char* loop;
        bool shuffle;
    };
    // Mode 2 is the only one reported as shuffled, and it shares "Playlist" with mode 1. Values
    // outside 0 to 2 read as "None" without shuffle.
    const Shown shown[] = {
        {0, "Track", false}, {1, "Playlist", false}, {2, "Playlist", true},
        {3, "None", false},  {-1, "None", false},
    };
    for (const Shown& s : shown) {
        EXPECT_EQ(mpris::LoopStatusOf(s.mode), s.loop) << s.mode;
        EXPECT_EQ(mpris::ShuffleOf(s.mode), s.shuffle) << s.mode;
    }
}

// The second flag turns "Playing" into "Paused" while the first is set.
TEST(MprisRulesTest, PlaybackStatus) {
    EXPECT_EQ(mpris::PlaybackStatusOf(true, false), "Playing");
    EXPECT_EQ(mpris::PlaybackStatusOf(true, true), "Paused");
    EXPECT_EQ(mpris::PlaybackStatusOf(false, false), "Stopped");
}

TEST(MprisRulesTest, SeekAndSetPositionTargets) {
    // Positions and lengths are in microseconds, so the track here lasts 60 seconds. The extreme
    // offsets below check that position plus offset cannot overflow.
    constexpr long long s = 1000000, len = 60 * s, max = LLONG_MAX;
    // A target below zero is clamped to the start, but one at or past the end becomes kNext: 58 s
    // + 5 s is 63 s of 60. A length of 0 gives kIgnore, since no end is known to compare with.
    struct Seek {
        long long position, offset, length, want;
    } seeks[] = {
        {10 * s, 5 * s, len, 15 * s},        // forward
        {10 * s, -5 * s, len, 5 * s},        // back
        {3 * s, -5 * s, len, 0},             // not before the start
        {58 * s, 5 * s, len, mpris::kNext},  // past the end: Next
        {10 * s, 50 * s, len, mpris::kNext}, // exactly the end: Next
        {10 * s, max, len, mpris::kNext},    // no wrap-round
        {10 * s, -max - 1, len, 0},          // nor the other way
        {10 * s, 5 * s, 0, mpris::kIgnore},  // unknown length
    };
    for (const Seek& c : seeks)
        EXPECT_EQ(mpris::SeekTargetUs(c.position, c.offset, c.length), c.want)
            << c.position << " + " << c.offset;
    // Unlike a relative seek, an absolute position out of range is ignored rather than clamped or
    // turned into Next, and the exact end is accepted. A request that is not for the current track
    // is ignored too.
    struct Set {
        bool current;
        long long target, length, want;
    } sets[] = {
        {true, 30 * s, len, 30 * s},
        {true, 0, len, 0},
        {true, len, len, len},
        {true, len + 1, len, mpris::kIgnore},
        {true, -1, len, mpris::kIgnore},
        {false, 30 * s, len, mpris::kIgnore},
        {true, 30 * s, 0, mpris::kIgnore},
    };
    for (const Set& c : sets)
        EXPECT_EQ(mpris::SetPositionTargetUs(c.current, c.target, c.length), c.want)
            << c.current << " " << c.target;
}

TEST(MprisRulesTest, SettingLoopStatusOrShuffleInEachOrder) {
    struct Set {
        const char* what; // a LoopStatus, or "shuffle on" / "shuffle off"
        int from;
        int to;
    };
    // A setting changes the mode only as far as it must. "Playlist" keeps 2, which already reports
    // it, while "None" moves only 0 and unknown modes to 1. Turning shuffle off likewise leaves 0
    // alone. Names are case-sensitive, and an unrecognised one returns -1.
    const Set sets[] = {
        {"Track", 1, 0},       {"Track", 2, 0},       {"Track", 7, 0},        {"Playlist", 0, 1},
        {"Playlist", 1, 1},    {"Playlist", 2, 2},    {"Playlist", 7, 1},     {"None", 0, 1},
        {"None", 2, 2},        {"None", 7, 1},        {"track", 1, -1},       {"", 1, -1},
        {"shuffle on", 0, 2},  {"shuffle on", 1, 2},  {"shuffle on", 7, 2},   {"shuffle off", 2, 1},
        {"shuffle off", 0, 0}, {"shuffle off", 1, 1}, {"shuffle off", -4, 1},
    };
    for (const Set& s : sets) {
        const std::string what = s.what;
        // The text in `what` picks the function under test, so one table covers both setters.
        const int got = what == "shuffle on"    ? mpris::ModeForShuffle(true, s.from)
                        : what == "shuffle off" ? mpris::ModeForShuffle(false, s.from)
                                                : mpris::ModeForLoopStatus(what, s.from);
        EXPECT_EQ(got, s.to) << what << " from " << s.from;
    }
}

TEST(MprisRulesTest, VolumeIsTheSlidersFractionOfItsRange) {
    EXPECT_DOUBLE_EQ(mpris::VolumeFraction(0, 0, 65535), 0.0);
    EXPECT_DOUBLE_EQ(mpris::VolumeFraction(65535, 0, 65535), 1.0);
    // The range may start below zero: (-5000 + 10000) / 10000 = 0.5.
    EXPECT_DOUBLE_EQ(mpris::VolumeFraction(-5000, -10000, 0), 0.5);
    // Equal ends would mean dividing by zero, so the fraction is fixed at full.
    EXPECT_DOUBLE_EQ(mpris::VolumeFraction(3, 0, 0), 1.0) << "an empty range";
    EXPECT_EQ(mpris::VolumePosition(0.5, -10000, 0), -5000);
    // Half of 65535 is 32767.5, which rounds up; truncation would give 32767.
    EXPECT_EQ(mpris::VolumePosition(0.5, 0, 65535), 32768);
    EXPECT_EQ(mpris::VolumePosition(1.0, 0, 65535), 65535);
    // Fractions outside 0 to 1 are held at the nearer end of the range.
    EXPECT_EQ(mpris::VolumePosition(2.0, 0, 65535), 65535);
    EXPECT_EQ(mpris::VolumePosition(-1.0, -10000, 0), -10000);
    // NaN fails every ordered comparison, so a plain clamp could let it through to the integer
    // conversion; it must give the minimum instead.
    EXPECT_EQ(mpris::VolumePosition(std::numeric_limits<double>::quiet_NaN(), 0, 100), 0);
    // Converting a position to a fraction and back must return the same position, or the slider
    // would drift.
    for (int pos : {0, 1, 12345, 65534, 65535})
        EXPECT_EQ(mpris::VolumePosition(mpris::VolumeFraction(pos, 0, 65535), 0, 65535), pos);
}

TEST(MprisRulesTest, TrackIdsLiveOutsideTheMprisTree) {
    EXPECT_EQ(mpris::TrackObjectPath(17), "/org/melodeck/track/17");
    // The largest unsigned 64-bit id must not turn into a negative number.
    EXPECT_EQ(mpris::TrackObjectPath(18446744073709551615ull),
              "/org/melodeck/track/18446744073709551615");
}

TEST(MprisRulesTest, FileUrisAreEncodedByteByByte) {
    struct Case {
        std::string path, uri;
    };
    // Letters, digits, "/" and "-._~" stay as they are; other bytes become "%" and two uppercase
    // hex digits. "é" is two bytes in UTF-8, hence "%C3%A9". Names that are not valid UTF-8 must
    // survive the trip both ways.
    const Case cases[] = {
        {"/music/a.mp3", "file:///music/a.mp3"},
        {"/m/A b~_-.MP3", "file:///m/A%20b~_-.MP3"},
        {"/m/#?%&;=+,@:'\"!*()[]",
         "file:///m/%23%3F%25%26%3B%3D%2B%2C%40%3A%27%22%21%2A%28%29%5B%5D"},
        {"/音乐/é.mp3", "file:///%E9%9F%B3%E4%B9%90/%C3%A9.mp3"},
        {std::string("/m/\xff\x01\n.mp3"), "file:///m/%FF%01%0A.mp3"}, // not UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mpris::FileUri(c.path), c.uri);
        std::string back;
        EXPECT_TRUE(mpris::LocalPathOfUri(c.uri, &back)) << c.uri;
        EXPECT_EQ(back, c.path);
    }
}

TEST(MprisRulesTest, OnlyLocalFileUrisNamePaths) {
    struct Case {
        const char* uri;
        const char* path; // null: refused
    };
    // The scheme and "localhost" match in any case, but the host is compared whole, so
    // "localhost.example.com" is refused. An unescaped "?" or "#" is refused, as are incomplete or
    // non-hex escapes and "%00", which would end a C string early.
    const Case cases[] = {
        {"file:///a/b.mp3", "/a/b.mp3"},
        {"FILE:///a/b%2fc", "/a/b/c"},
        {"file://localhost/a.mp3", "/a.mp3"},
        {"file://LocalHost/a.mp3", "/a.mp3"},
        {"file:/a.mp3", "/a.mp3"},
        {"file://otherhost/a.mp3", nullptr},
        {"file://localhost.example.com/a.mp3", nullptr},
        {"file://localhost", nullptr},
        {"file:a.mp3", nullptr},
        {"file://", nullptr},
        {"file:", nullptr},
        {"http://example.com/a.mp3", nullptr},
        {"smb://server/share/a.mp3", nullptr},
        {"/a/b.mp3", nullptr},
        {"file:///a.mp3?x=1", nullptr},
        {"file:///a.mp3#frag", nullptr},
        {"file:///a%2", nullptr},
        {"file:///a%zz.mp3", nullptr},
        {"file:///a%00.mp3", nullptr},
    };
    for (const Case& c : cases) {
        // The marker value shows that a refused URI leaves the output string unwritten.
        std::string path = "untouched";
        const bool ok = mpris::LocalPathOfUri(c.uri, &path);
        EXPECT_EQ(ok, c.path != nullptr) << c.uri;
        EXPECT_EQ(path, c.path ? c.path : "untouched") << c.uri;
    }
}

} // namespace
