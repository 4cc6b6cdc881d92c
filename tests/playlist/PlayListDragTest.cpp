/*
 * Checks how CPlayList reorders selected rows under a drag, what a press and release do without
 * one, and which id each entry carries. A drag runs as OnPress on a selected row, BeginDrag,
 * DragTo for the rows the pointer reaches, then OnRelease. A DragTo shifts the whole selection by
 * the distance to its target or refuses; rows, selection, g_arrPlayList, the mark on the playing
 * row and g_nCurrentIndex have to move together.
 */
#include "PlayListFixture.h"

namespace {

using C = CPlayList::Change;

void MakeRows(CPlayList& list, int n) {
    for (int i = 0; i < n; ++i)
        list.AddItem(TrackItem{"p" + std::to_string(i), "t" + std::to_string(i), ""});
}

// Press on a selected row, leave it, and move to each target in turn.
void Drag(CPlayList& list, int pressed, std::initializer_list<int> targets) {
    ASSERT_FALSE(list.OnPress(pressed, false)) << "press on a selected row keeps the selection";
    list.BeginDrag();
    for (int t : targets)
        list.DragTo(t);
    // targets must not be empty, since its last element is also the row of the release.
    list.OnRelease(*(targets.end() - 1));
}

struct DragCase {
    const char* name;
    int rows;
    std::vector<int> selected;
    int pressed;
    std::vector<int> targets;
    std::vector<std::string> order; // paths after the drag
    std::vector<int> selectedAfter;
};

TEST_F(PlayListTest, DragExchangesRowsAndPaths) {
    // Moving {2, 3} down by one exchanges row 3 with 4 and then 2 with 3, giving p4, p2, p3;
    // starting with row 2 would give p3, p4, p2. Moving up needs the opposite order. A step is
    // refused whole if one row would leave the list: 2 to 4 is +2, which would put row 3 at 5 in a
    // list of 5. A refusal keeps the starting row, so in the last case target 2 counts from row 3
    // and moves the rows by -1.
    const DragCase cases[] = {
        {"two rows one down", 6, {2, 3}, 2, {3}, {"p0", "p1", "p4", "p2", "p3", "p5"}, {3, 4}},
        {"two rows one up", 6, {2, 3}, 3, {2}, {"p0", "p2", "p3", "p1", "p4", "p5"}, {1, 2}},
        {"one row step by step", 5, {1}, 1, {2, 3, 4}, {"p0", "p2", "p3", "p4", "p1"}, {4}},
        {"a jump exchanges the two rows", 5, {1}, 1, {3}, {"p0", "p3", "p2", "p1", "p4"}, {3}},
        {"scattered rows keep their gaps",
         7,
         {1, 3},
         1,
         {2},
         {"p0", "p2", "p1", "p4", "p3", "p5", "p6"},
         {2, 4}},
        {"refused: first row would pass row 0",
         5,
         {1, 2},
         2,
         {0},
         {"p0", "p1", "p2", "p3", "p4"},
         {1, 2}},
        {"refused: last row would pass the end",
         5,
         {2, 3},
         2,
         {4},
         {"p0", "p1", "p2", "p3", "p4"},
         {2, 3}},
        {"refused then allowed", 5, {3, 4}, 3, {4, 2}, {"p0", "p1", "p3", "p4", "p2"}, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        CPlayList list;
        MakeRows(list, c.rows);
        for (int r : c.selected)
            list.SetSel(r, true);
        ASSERT_FALSE(list.OnPress(c.pressed, false));
        list.BeginDrag();
        for (int t : c.targets)
            list.DragTo(t);
        EXPECT_TRUE(list.IsDragging());
        list.OnRelease(c.targets.back());
        EXPECT_FALSE(list.IsDragging());
        EXPECT_EQ(Paths(list), c.order);
        EXPECT_EQ(list.GetSelItems(), c.selectedAfter);
        ExpectInStep(list);
    }
}

TEST_F(PlayListTest, DraggingThePlayingRowMovesMarkAndIndex) {
    CPlayList list;
    MakeRows(list, 9);
    list.SetCurrentTrack(5);
    g_nCurrentIndex = 5;
    std::vector<int> moved;
    list.SetListener([&](C c, int row) {
        if (c == C::PlayingItemMoved)
            moved.push_back(row);
    });
    list.SetSel(5, true);
    // The jump exchanges rows 5 and 7 in one step, so the listener hears of a single move, with
    // the new row.
    Drag(list, 5, {7});
    EXPECT_EQ(list.GetCurrentTrack(), 7);
    EXPECT_EQ(g_nCurrentIndex, 7);
    EXPECT_EQ(list.GetTrackPath(7), "p5");
    EXPECT_EQ(moved, std::vector<int>{7});
}

TEST_F(PlayListTest, ARowLandingOnThePlayingRowPushesItAside) {
    CPlayList list;
    MakeRows(list, 6);
    list.SetCurrentTrack(4);
    g_nCurrentIndex = 4;
    std::vector<int> moved;
    list.SetListener([&](C c, int row) {
        if (c == C::PlayingItemMoved)
            moved.push_back(row);
    });
    list.SetSel(3, true);
    // Rows 3 and 4 change places, so the playing p4 goes to row 3 although it wasn't selected;
    // mark, index and event follow the track.
    Drag(list, 3, {4});
    EXPECT_EQ(list.GetCurrentTrack(), 3);
    EXPECT_EQ(g_nCurrentIndex, 3);
    EXPECT_EQ(list.GetTrackPath(3), "p4");
    EXPECT_EQ(moved, std::vector<int>{3});
}

TEST_F(PlayListTest, PressAndReleaseWithoutDragging) {
    CPlayList list;
    MakeRows(list, 5);
    list.SetSel(1, true);
    list.SetSel(2, true);
    list.SetSel(3, true);
    // A press on a selected row keeps the selection; releasing there selects that row only.
    EXPECT_FALSE(list.OnPress(2, false));
    EXPECT_TRUE(list.IsPressedOnSel());
    EXPECT_EQ(list.GetSelCount(), 3);
    list.OnRelease(2);
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{2});
    EXPECT_FALSE(list.IsPressedOnSel());
    // Row 0 and the space below the rows clear the selection and go on as a normal click.
    list.SetSel(0, true);
    EXPECT_TRUE(list.OnPress(0, false));
    EXPECT_EQ(list.GetSelCount(), 0);
    list.SetSel(4, true);
    // The flag for the space below outweighs the row number: row 4 is selected, yet the press
    // clears the selection.
    EXPECT_TRUE(list.OnPress(4, true));
    EXPECT_EQ(list.GetSelCount(), 0);
    // An unselected row: normal click handling, no drag.
    EXPECT_TRUE(list.OnPress(3, false));
    EXPECT_FALSE(list.IsPressedOnSel());
    list.DragTo(1); // not dragging: nothing moves
    EXPECT_EQ(list.GetTrackPath(1), "p1");
}

} // namespace

namespace {

TEST_F(PlayListTest, EachEntryKeepsItsIdWhereverItsRowGoes) {
    CPlayList list;
    MakeRows(list, 5);
    auto ids = [&] {
        std::vector<uint64_t> v;
        for (int i = 0; i < list.GetCount(); ++i)
            v.push_back(list.GetTrackId(i));
        return v;
    };
    EXPECT_EQ(ids(), (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    // Rows 1 and 3 dragged down one row: their entries keep their ids.
    list.SetSel(1, true);
    list.SetSel(3, true);
    Drag(list, 1, {2});
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"p0", "p2", "p1", "p4", "p3"}));
    EXPECT_EQ(ids(), (std::vector<uint64_t>{1, 3, 2, 5, 4}));
    // Deleted ids are not given again; a list's entries and an item given an id get new ones.
    list.SetSel(-1, false);
    list.SetSel(0, true);
    list.DeleteSelected();
    TrackItem item{"again", "t", "", 2};
    list.AddItem(item);
    // The new entry gets 6, neither the freed 1 nor the 2 carried by the item, and the count goes
    // on to 7 after DeleteAll.
    EXPECT_EQ(ids(), (std::vector<uint64_t>{3, 2, 5, 4, 6}));
    list.DeleteAll();
    list.AddItem(item);
    EXPECT_EQ(ids(), std::vector<uint64_t>{7});
    // Row 1 doesn't exist here; 0 can answer for that because ids start at 1.
    EXPECT_EQ(list.GetTrackId(1), 0u);
}

} // namespace
