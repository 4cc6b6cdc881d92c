// The transport's decisions: the row each play order goes to, failed starts in a row, the
// elapsed time text, the engine a path goes to and the seek slider's position.
#include "app/TransportRules.h"

#include <cstdlib>
#include <gtest/gtest.h>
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
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(StepIndex(c.mode, c.current, c.count, c.forward, Never), c.expected)
            << "mode " << c.mode << " from " << c.current << " of " << c.count
            << (c.forward ? " next" : " previous");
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

TEST(StepIndex, UnseededRandIsTheSameSequenceEveryTime) {
    // What "the same random picks in every run" rests on: rand() before any srand() is the
    // generator seeded with 1.
    std::srand(1);
    std::vector<int> first;
    for (int i = 0; i < 8; ++i)
        first.push_back(StepIndex(kRandom, 0, 5, true, [] { return std::rand(); }));
    std::srand(1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(StepIndex(kRandom, 0, 5, true, [] { return std::rand(); }), first[size_t(i)]);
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
