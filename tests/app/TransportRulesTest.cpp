// The transport's decisions: the row each play order goes to (also after the current track's
// row was removed), whether the selection follows a track the order starts, the random
// order's draws, failed starts in a row, the elapsed time text, the engine a path goes to,
// the seek slider's position and the one volume scale.
#include "app/TransportRules.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace transport;

namespace {

int Never() {
    ADD_FAILURE() << "only the random order draws";
    return 0;
}

struct StepCase {
    int mode, current, count;
    bool forward;
    int expected;
    bool removed = false; // the current track's row was removed; current is its follower
};

TEST(StepIndex, EachOrderGoesToItsRow) {
    const StepCase cases[] = {
        // sequential: one on, wrapping at both ends
        {kSequential, 0, 3, true, 1},
        {kSequential, 2, 3, true, 0},
        {kSequential, 1, 3, false, 0},
        {kSequential, 0, 3, false, 2},
        // repeat one (and any mode outside the three) stays on the row
        {kRepeatOne, 1, 3, true, 1},
        {kRepeatOne, 1, 3, false, 1},
        {7, 2, 3, true, 2},
        {-1, 0, 3, false, 0},
        // an index past the end (rows were deleted): Next starts over, Previous takes the
        // last row
        {kRepeatOne, 5, 3, true, 0},
        {kRepeatOne, 5, 3, false, 2},
        {kSequential, 5, 3, false, 2},
        {kSequential, 3, 3, true, 0},
        // one row
        {kSequential, 0, 1, true, 0},
        {kSequential, 0, 1, false, 0},
        // the current track's row removed: its follower is next, the row before previous
        {kSequential, 1, 3, true, 1, true},
        {kSequential, 1, 3, false, 0, true},
        {kSequential, 0, 3, false, 2, true},
        {kSequential, 3, 3, true, 0, true}, // it was the last row
        {kSequential, 3, 3, false, 2, true},
        {kRepeatOne, 1, 3, true, 1, true},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(StepIndex(c.mode, c.current, c.count, c.forward, Never, c.removed), c.expected)
            << "mode " << c.mode << " from " << c.current << " of " << c.count
            << (c.forward ? " next" : " previous") << (c.removed ? " (removed)" : "");
}

TEST(StepIndex, RandomTakesTheDrawModuloTheRows) {
    std::vector<int> draws = {7, 3, 12, 2};
    size_t next = 0;
    auto draw = [&] { return draws[next++]; };
    EXPECT_EQ(StepIndex(kRandom, 0, 5, true, draw), 2);
    EXPECT_EQ(StepIndex(kRandom, 2, 5, false, draw), 3);
    EXPECT_EQ(StepIndex(kRandom, 3, 5, true, draw), 2);
    EXPECT_EQ(StepIndex(kRandom, 2, 1, true, draw), 0);
    EXPECT_EQ(next, draws.size());
}

TEST(RandomDraw, EachRunDrawsItsOwnSequence) {
    // Two generators made as two runs make them: 40 draws of 1000 rows alike would be
    // one chance in 10^120 for seeds of their own.
    RandomDraw first, second;
    std::vector<int> a, b;
    std::set<int> rows;
    for (int i = 0; i < 40; ++i) {
        a.push_back(StepIndex(kRandom, 0, 1000, true, std::ref(first)));
        b.push_back(StepIndex(kRandom, 0, 1000, true, std::ref(second)));
        EXPECT_GE(a.back(), 0);
        rows.insert(a.back());
    }
    EXPECT_NE(a, b);
    EXPECT_GT(rows.size(), 30u) << "spread over the rows";
}

struct FollowCase {
    std::vector<int> selected;
    int previous;
    bool follows;
};

TEST(SelectionFollows, OnlyFromNothingOrThePreviousRowAlone) {
    const FollowCase cases[] = {
        {{}, 1, true},        // nothing selected
        {{1}, 1, true},       // the row that played before, alone
        {{1}, -1, false},     // a row, and none played before
        {{8}, 1, false},      // a row the user chose
        {{1, 8}, 1, false},   // the previous row and another
        {{0, 1, 2}, 1, false} // several
    };
    for (const FollowCase& c : cases)
        EXPECT_EQ(SelectionFollows(c.selected, c.previous), c.follows)
            << c.selected.size() << " rows, previous " << c.previous;
}

TEST(MediaVolume, TheSameLevelAsTheMp3OutputAtTheSamePosition) {
    const std::pair<int, long> cases[] = {
        {65535, 0}, {32768, -602}, {16384, -1204}, {6554, -2000}, {655, -4000},
        {1, -9633}, {0, -10000},   {-5, -10000},   {70000, 0},
    };
    for (const auto& [position, hundredths] : cases)
        EXPECT_EQ(MediaVolume(position), hundredths) << position;
}

TEST(FormatElapsed, MinutesAndSecondsWithTwoDigitsAtLeast) {
    const std::pair<long long, const char*> cases[] = {
        {0, "00:00"},    {5, "00:05"},     {59, "00:59"},    {60, "01:00"},
        {65, "01:05"},   {600, "10:00"},   {609, "10:09"},   {3599, "59:59"},
        {3600, "60:00"}, {6000, "100:00"}, {6012, "100:12"}, {-3, "00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatElapsed(seconds), text) << seconds;
}

TEST(IsMp3Path, OnlyTheLastExtensionInAnyCase) {
    EXPECT_TRUE(IsMp3Path("/m/a.mp3"));
    EXPECT_TRUE(IsMp3Path("/m/a.MP3"));
    EXPECT_TRUE(IsMp3Path("/m/x.wav.Mp3"));
    EXPECT_FALSE(IsMp3Path("/m/x.mp3.wav"));
    EXPECT_FALSE(IsMp3Path("/m/a.mp2"));
    EXPECT_FALSE(IsMp3Path("/m/list.m3u"));
    EXPECT_FALSE(IsMp3Path("/m/demomp3"));
    EXPECT_FALSE(IsMp3Path(""));
}

TEST(FailedStarts, AsManyFailuresInARowAsRowsStop) {
    FailedStarts f;
    EXPECT_FALSE(f.ShouldStop(3));
    f.Started(false);
    f.Started(false);
    EXPECT_FALSE(f.ShouldStop(3));
    f.Started(false);
    EXPECT_TRUE(f.ShouldStop(3));
    // A start that works begins the count again.
    f.Started(true);
    EXPECT_EQ(f.Count(), 0);
    f.Started(false);
    EXPECT_FALSE(f.ShouldStop(3));
    EXPECT_TRUE(f.ShouldStop(1));
    f.Clear();
    EXPECT_FALSE(f.ShouldStop(1));
    // An empty list stops after the first failure.
    f.Started(false);
    EXPECT_TRUE(f.ShouldStop(0));
}

TEST(SeekPosition, TenthsOfAPercentNeverPastTheEnd) {
    EXPECT_EQ(SeekPosition(0, 10), 0);
    EXPECT_EQ(SeekPosition(2.5, 10), 250);
    EXPECT_EQ(SeekPosition(9.9999, 10), 999);
    EXPECT_EQ(SeekPosition(10, 10), 1000);
    EXPECT_EQ(SeekPosition(12, 10), 1000);
    // No length known: nothing is divided by it.
    EXPECT_EQ(SeekPosition(5, 0), 0);
    EXPECT_EQ(SeekPosition(5, -1), 0);
    EXPECT_EQ(SeekPosition(-1, 10), 0);
}

} // namespace
