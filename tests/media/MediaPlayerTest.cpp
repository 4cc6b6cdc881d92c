// CMediaPlayer's own logic over a scripted graph: which interface each operation needs, the
// unit conversions, Play/Stop on a graph already in that state, volume and release order.
#include "FakeGraph.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using mediatest::FakeGraph;
using mediatest::FakePlayer;
using namespace mediatest;

namespace {

// One row per player call, shared by the two tests that follow. The call is stored as a function
// over CMediaPlayer&, so the same row runs against a FakePlayer holding chosen interfaces and
// against a bare player that never created a graph.
struct Operation {
    const char* name;
    // A bit mask: with several bits set, the operation needs all of them together, not one of
    // them.
    unsigned needs; // interfaces without which the operation fails without a call
    std::function<bool(CMediaPlayer&)> call;
    // False only in the IsStopped row: a Running graph answers no there although nothing is
    // missing.
    bool resultWhenHeld = true; // the scripted graph reports Running and succeeds
};

const Operation kOperations[] = {
    {"RenderFile", kGraph, [](CMediaPlayer& p) { return p.RenderFile("/tmp/a.wav"); }},
    {"IsRunning", kGraph | kControl, [](CMediaPlayer& p) { return p.IsRunning(); }},
    {"IsStopped", kGraph | kControl, [](CMediaPlayer& p) { return p.IsStopped(); }, false},
    {"Play", kGraph | kControl, [](CMediaPlayer& p) { return p.Play(); }},
    {"Stop", kGraph | kControl, [](CMediaPlayer& p) { return p.Stop(); }},
    {"GetCurrentPosition", kSeeking,
     [](CMediaPlayer& p) {
         // The value read is dropped; these rows judge only the returned bool.
         double s = -1;
         return p.GetCurrentPosition(s);
     }},
    {"GetDuration", kSeeking,
     [](CMediaPlayer& p) {
         double s = -1;
         return p.GetDuration(s);
     }},
    {"SetCurrentPosition", kSeeking, [](CMediaPlayer& p) { return p.SetCurrentPosition(1.0); }},
    {"SetVolume", kAudio, [](CMediaPlayer& p) { return p.SetVolume(-100); }},
};

} // namespace

// Runs every operation against every set of held interfaces. A call must succeed exactly when its
// whole mask is held, and otherwise must fail before it reaches the graph.
TEST(MediaPlayer, EachOperationFailsWithoutTheInterfacesItNeeds) {
    // kGraph and kControl each stand alone as well as together, which shows that Play and Stop
    // need both. kAll without kGraph shows that seeking and volume still work when the graph
    // pointer itself is missing.
    const unsigned kSets[] = {0,        kGraph, kControl,       kGraph | kControl,
                              kSeeking, kAudio, kAll & ~kGraph, kAll};
    for (unsigned held : kSets) {
        for (const Operation& op : kOperations) {
            // A new graph for each pair, so the log holds the lines of one operation only.
            FakeGraph g;
            g.state = media::FilterState::Running; // IsRunning answers true, Stop must act
            {
                FakePlayer player(g, held);
                player.CreateGraph();
                // Holding kGraph when kGraph | kControl is needed leaves just kGraph after the
                // mask, which differs from needs, so it is not enough.
                bool enough = (held & op.needs) == op.needs;
                EXPECT_EQ(op.call(player), enough && op.resultWhenHeld)
                    << op.name << " holding " << held;
                // A false result alone would not prove this: IsStopped answers false on a Running
                // graph anyway. The log tells a refusal from a real answer.
                if (!enough) {
                    // Nothing was asked of the graph.
                    for (const std::string& line : g.log)
                        EXPECT_EQ(line.rfind("Release", 0), 0u) << op.name << ": " << line;
                }
            }
        }
    }
}

TEST(MediaPlayer, WithoutAnyGraphEverythingFailsAndVolumeIsZero) {
    CMediaPlayer player;
    for (const Operation& op : kOperations)
        EXPECT_FALSE(op.call(player)) << op.name;
    // A value no query would produce here, so any write by a failing call shows.
    double s = 7.0;
    EXPECT_FALSE(player.GetCurrentPosition(s));
    EXPECT_FALSE(player.GetDuration(s));
    EXPECT_EQ(s, 7.0); // a failed query leaves the caller's value alone
    EXPECT_EQ(player.GetVolume(), 0);
    // Releasing with nothing held must be harmless; the destructor then runs on the same empty
    // player.
    player.ReleaseAll();
}

TEST(MediaPlayer, CreateGraphFailsWhenTheFrameworkIsNotStarted) {
    // This test process never starts the framework.
    CMediaPlayer player;
    EXPECT_FALSE(player.CreateGraph());
    // The playback tests render this same fixture, so the failure here comes from the missing
    // graph and not from the file.
    EXPECT_FALSE(player.RenderFile(MELODECK_FIXTURES "/media/tone-440-3s.wav"));
    EXPECT_FALSE(player.Play());
    EXPECT_EQ(player.GetVolume(), 0);
}

TEST(MediaPlayer, SecondCreateGraphFails) {
    FakeGraph g;
    FakePlayer player(g, kAll);
    ASSERT_TRUE(player.CreateGraph());
    EXPECT_FALSE(player.BaseCreateGraph());
}

TEST(MediaPlayer, PositionsConvertBetweenSecondsAndHundredNanosecondUnits) {
    struct Seek {
        double seconds;
        int64_t units;
    };
    // One second is 10,000,000 units and the fraction is cut off, not rounded: 1.99999999 s is
    // 19999999.9 units and becomes 19999999, and 0.00000019 s is 1.9 and becomes 1. An hour,
    // 36,000,000,000 units, no longer fits in 32 bits.
    const Seek kSeeks[] = {{2.5, 25000000},
                           {0.0, 0},
                           {1.99999999, 19999999},
                           {0.00000019, 1},
                           {3600.0, 36000000000LL}};
    for (const Seek& s : kSeeks) {
        FakeGraph g;
        FakePlayer player(g, kAll);
        player.CreateGraph();
        EXPECT_TRUE(player.SetCurrentPosition(s.seconds));
        EXPECT_EQ(g.seekCurrent, s.units) << s.seconds;
        EXPECT_EQ(g.seekFlags, 5u); // absolute, to a key frame
        // No flags and a null stop pointer: a seek moves the current position and leaves the stop
        // position as it was.
        EXPECT_EQ(g.seekStopFlags, 0u);
        EXPECT_TRUE(g.seekStopNull);
    }
    // 1e12 s would be 1e19 units, past the int64_t limit of about 9.22e18. Converting such a
    // double, or NaN or infinity, to an integer is undefined in C++, so the range has to be
    // checked before the conversion.
    for (double unreachable : {std::nan(""), 1e12, -1e12, HUGE_VAL}) {
        FakeGraph g;
        FakePlayer player(g, kAll);
        player.CreateGraph();
        g.seekCurrent = -7;
        EXPECT_FALSE(player.SetCurrentPosition(unreachable)) << unreachable;
        EXPECT_EQ(g.seekCurrent, -7); // nothing reached the graph
    }

    struct Query {
        int64_t units;
        double seconds;
    };
    const Query kQueries[] = {{25000000, 2.5}, {0, 0.0}, {1, 1e-7}, {30190000, 3.019}};
    for (const Query& q : kQueries) {
        FakeGraph g;
        g.position = q.units;
        g.duration = q.units;
        FakePlayer player(g, kAll);
        player.CreateGraph();
        double pos = -1, dur = -1;
        EXPECT_TRUE(player.GetCurrentPosition(pos));
        EXPECT_TRUE(player.GetDuration(dur));
        EXPECT_DOUBLE_EQ(pos, q.seconds);
        // Compared exactly, not nearly: the playback tests wait until the position is >= the
        // duration, and a difference in the last bit could keep them waiting.
        EXPECT_EQ(pos, dur); // the same conversion: an ended track's position equals its length
    }

    FakeGraph g;
    g.ok = false;
    FakePlayer player(g, kAll);
    player.CreateGraph();
    double pos = 4.0;
    EXPECT_FALSE(player.GetCurrentPosition(pos));
    EXPECT_FALSE(player.GetDuration(pos));
    EXPECT_EQ(pos, 4.0);
}

TEST(MediaPlayer, PlayAndStopActOnlyWhenNotAlreadyInThatState) {
    struct Case {
        media::FilterState state;
        bool intermediate;
        bool stateOk;
        bool playRuns;  // Play calls Run
        bool stopStops; // Stop calls Stop
    };
    using FS = media::FilterState;
    // The intermediate flag changes nothing: a graph on its way to Running counts as running.
    // Paused is neither state, so both calls act. In the last row the query fails, so the reported
    // Running is not believed and both calls act too.
    const Case kCases[] = {
        {FS::Running, false, true, false, true}, {FS::Running, true, true, false, true},
        {FS::Stopped, false, true, true, false}, {FS::Stopped, true, true, true, false},
        {FS::Paused, false, true, true, true},   {FS::Running, false, false, true, true},
    };
    for (const Case& c : kCases) {
        FakeGraph g;
        g.state = c.state;
        g.intermediate = c.intermediate;
        FakePlayer player(g, kAll);
        player.CreateGraph();
        // Set after CreateGraph, it makes the state query and the action fail together.
        g.ok = c.stateOk;
        // A failed state query fails the call only if the action fails too.
        bool played = player.Play();
        // The scripted state does not follow the calls: in the Stopped rows Play calls Run, yet
        // this Stop still finds Stopped and does nothing.
        bool stopped = player.Stop();
        auto count = [&](const char* what) {
            int n = 0;
            for (const std::string& line : g.log)
                n += line == what;
            return n;
        };
        EXPECT_EQ(count("Run"), c.playRuns ? 1 : 0) << int(c.state) << c.intermediate;
        EXPECT_EQ(count("Stop"), c.stopStops ? 1 : 0) << int(c.state) << c.intermediate;
        // Finding the graph already in the wanted state counts as success, even though no action
        // was sent.
        EXPECT_EQ(played, c.stateOk) << int(c.state);
        EXPECT_EQ(stopped, c.stateOk) << int(c.state);
        EXPECT_EQ(g.log.front(), "GetState 10"); // the state query waits 10 ms at most
    }
}

TEST(MediaPlayer, VolumeIsPassedThroughAndReadIntoAZeroPreset) {
    FakeGraph g;
    FakePlayer player(g, kAll);
    player.CreateGraph();
    EXPECT_TRUE(player.SetVolume(-5000));
    EXPECT_EQ(player.GetVolume(), -5000);
    g.ok = false;
    EXPECT_FALSE(player.SetVolume(-10));
    // Zero is also full volume, so a caller cannot tell a failed read from an unattenuated player.
    EXPECT_EQ(player.GetVolume(), 0); // the failed read leaves the preset
    // Lets the graph fill in the value and still report failure. It reads -5000, so the refused
    // -10 was not stored.
    g.writeVolumeOnFailure = true;
    EXPECT_EQ(player.GetVolume(), -5000); // whatever the read wrote, whatever its result
}

// Volumes are hundredths of a decibel: -2000 is -20 dB, and 10^(-2000/2000) gives 0.1.
TEST(MediaPlayer, VolumeGainIsTenToTheVolumeOverTwoThousand) {
    EXPECT_EQ(media::VolumeToGain(0), 1.0);
    // The formula alone would give 0.00001 here; the bottom of the scale is cut to exact silence,
    // while -9999 still follows the formula.
    EXPECT_EQ(media::VolumeToGain(-10000), 0.0);
    EXPECT_NEAR(media::VolumeToGain(-2000), 0.1, 1e-12);
    EXPECT_NEAR(media::VolumeToGain(-5000), 0.00316227766, 1e-9);
    EXPECT_NEAR(media::VolumeToGain(-600), 0.50118723, 1e-6);
    EXPECT_GT(media::VolumeToGain(-9999), 0.0);
}

TEST(MediaPlayer, RenderFilePassesThePathAsGivenAndRefusesOverLongOnes) {
    struct Case {
        std::string path;
        bool passed;
    };
    const std::string eAcute = "\xC3\xA9"; // two bytes
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // The limit counts bytes including the terminator, not characters. A slash and PATH_MAX - 2
    // letters make PATH_MAX - 1 bytes and leave room for the terminator; one more letter does not.
    // The two-byte letters go over the limit with only about half as many characters.
    const Case kCases[] = {
        {"/music/" + repeat("a", 300), true},     // past the old 260 characters
        {"/" + repeat(eAcute, 1000), true},       // 2001 bytes
        {"/" + repeat("a", PATH_MAX - 2), true},  // fits with its terminator
        {"/" + repeat("a", PATH_MAX - 1), false}, // one byte too long
        {"/" + repeat(eAcute, PATH_MAX / 2), false}, {"relative/tone.wav", true},
    };
    for (const Case& c : kCases) {
        FakeGraph g;
        FakePlayer player(g, kAll);
        player.CreateGraph();
        EXPECT_EQ(player.RenderFile(c.path.c_str()), c.passed) << c.path.size();
        // A refused path never reaches the graph, not even cut short.
        EXPECT_EQ(g.renderedPath, c.passed ? c.path : "");
    }
}

TEST(MediaPlayer, ReleaseAllReleasesEachHeldInterfaceOnceInOrder) {
    FakeGraph g;
    {
        FakePlayer player(g, kAll);
        player.CreateGraph();
        player.ReleaseAll();
        EXPECT_FALSE(player.Play()); // nothing is held any more
    }                                // the destructor has nothing left to release
    const std::vector<std::string> kOrder = {"Release control", "Release event", "Release seeking",
                                             "Release audio", "Release graph"};
    // The whole log is compared after the destructor has run, so a second release, or any call
    // made by the Play above, would show as an extra line.
    EXPECT_EQ(g.log, kOrder);

    FakeGraph partial;
    {
        FakePlayer player(partial, kGraph | kAudio);
        player.CreateGraph();
    } // the destructor releases what is held
    // Interfaces that were not held are skipped without a line, and the rest keep their order with
    // the graph last.
    EXPECT_EQ(partial.log, (std::vector<std::string>{"Release audio", "Release graph"}));
}
