/*
 * Checks the rows of CPlayList: titles and lengths taken from added files, length texts turned
 * into seconds, deletion, selection of the first track, change events and the file types accepted
 * in a drop. Rows come either from files added with AddTrack or from the plain p0, p1 items of
 * MakeRows. Many tests set the list's current row together with g_nCurrentIndex and
 * g_strCurrentFile, change the rows, and then check where each of them points and that
 * g_arrPlayList still matches.
 */
#include "PlayListFixture.h"

using testsupport::WriteFile;

namespace {

struct TitleCase {
    const char* name;
    const char* file; // created in the temp folder unless missing
    bool create;
    bool tagged;
    const char *tagTitle, *tagArtist;
    int seconds;
    const char* display; // GetDisplayText of row 0
    const char* length;
};

TEST_F(PlayListTest, TitleAndLengthOfAnAddedRow) {
    // The display text is the row number, a point and the title. Artist and title are joined only
    // if the tag has a title left after trimming; otherwise the file name without its last
    // extension is used. That extension also decides whether a length is read, so x.mp3.wav gets
    // none although it holds MP3 bytes.
    const TitleCase cases[] = {
        {"artist and title", "song.mp3", true, true, "T", "A", 185, "1.A - T", "3:05"},
        {"title alone", "song.mp3", true, true, "T", "", 185, "1.T", "3:05"},
        {"empty tag title keeps the file title", "song.mp3", true, true, "", "A", 2, "1.song",
         "0:02"},
        {"blank tag title is empty once trimmed", "song.mp3", true, true, "   ", "A", 2, "1.song",
         "0:02"},
        {"no tag", "song.mp3", true, false, "", "", 61, "1.song", "1:01"},
        {"CP936 tag text", "song.mp3", true, true, "\xC4\xE3\xBA\xC3", "", 1, "1.你好", "0:01"},
        {"upper-case extension", "LOUD.MP3", true, false, "", "", 5, "1.LOUD", "0:05"},
        {"not an mp3 by its last extension", "x.mp3.wav", true, false, "", "", 5, "1.x.mp3", ""},
        {"missing file", "gone.mp3", false, false, "", "", 0, "1.gone", ""},
        {"hidden file", ".quiet.mp3", true, false, "", "", 3, "1..quiet", "0:03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        std::string path = m_dir / c.file;
        if (c.create) {
            TagFields tag;
            tag.title = c.tagTitle;
            tag.artist = c.tagArtist;
            WriteFile(path, Mp3Bytes(c.seconds, c.tagged ? &tag : nullptr));
        }
        CPlayList list;
        EXPECT_EQ(list.AddTrack(path), 0);
        EXPECT_EQ(list.GetDisplayText(0), c.display);
        EXPECT_EQ(list.GetTrackLength(0), c.length);
        ExpectInStep(list);
        std::remove(path.c_str());
    }
}

TEST_F(PlayListTest, LengthTexts) {
    std::string path = m_dir / "hour.mp3";
    // 3600 seconds read "60:00", because minutes run on past 59 and no hours are shown.
    WriteFile(path, Mp3Bytes(3600));
    CPlayList list;
    list.AddTrack(path);
    list.AddTrack(path); // the same file twice gives two rows
    EXPECT_EQ(list.GetTrackLength(0), "60:00");
    EXPECT_EQ(list.GetDisplayText(1), "2.hour");
    ExpectInStep(list);
}

TEST_F(PlayListTest, SecondsOfALengthText) {
    // The result is minutes * 60 + seconds as text, so "3:05" gives 185 and " 2: 03" gives 123. A
    // text without a colon, or with a part that isn't a number, gives 0 as a whole: "1:x" is not
    // 60.
    const std::pair<const char*, const char*> cases[] = {
        {"3:05", "185"}, {"00:00", "0"}, {"0:-1", "-1"}, {"60:00", "3600"}, {" 2: 03", "123"},
        {"", "0"},       {"5", "0"},     {"abc", "0"},   {"1:x", "0"},
    };
    CPlayList list;
    for (const auto& c : cases)
        list.AddItem(TrackItem{"p", "t", c.first});
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list.GetTrackSeconds(i), cases[i].second) << "length '" << cases[i].first << "'";
    ExpectInStep(list);
}

CPlayList* MakeRows(CPlayList& list, int n) {
    for (int i = 0; i < n; ++i)
        list.AddItem(TrackItem{"p" + std::to_string(i), "t" + std::to_string(i), ""});
    return &list;
}

TEST_F(PlayListTest, DeleteSelectedRemovesFromTheHighestRowDown) {
    CPlayList list;
    MakeRows(list, 5);
    list.SetSel(1, true);
    list.SetSel(3, true);
    std::vector<int> removed;
    list.SetListener([&](CPlayList::Change c, int row) {
        if (c == CPlayList::Change::RowsRemoved)
            removed.push_back(row);
    });
    list.DeleteSelected();
    // Going from the highest row down keeps each reported number right when it arrives; removing
    // row 1 first would have moved p3 to row 2.
    EXPECT_EQ(removed, (std::vector<int>{3, 1}));
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"p0", "p2", "p4"}));
    EXPECT_EQ(list.GetSelCount(), 0);
    ExpectInStep(list);
}

struct DeleteCase {
    const char* name;
    std::vector<int> selected;
    int playing;   // current row and g_nCurrentIndex before
    int markAfter; // -1: the playing track is gone
    int indexAfter;
};

TEST_F(PlayListTest, DeletingKeepsTheMarkOnThePlayingTrack) {
    // The mark drops by one for each row removed above it: with 0 and 1 gone, 3 becomes 1. When
    // the playing row itself goes, the mark is -1 but the index passes to the follower: after 1
    // and 3 are removed, p0, p2 and p4 remain, and index 2 is p4.
    const DeleteCase cases[] = {
        {"rows above it", {0, 1}, 3, 1, 1},
        {"rows below it", {4}, 3, 3, 3},
        {"rows around it", {1, 4}, 2, 1, 1},
        {"the playing row itself", {1, 3}, 3, -1, 2},     // index stays on the track after it
        {"the last row while playing it", {4}, 4, -1, 4}, // one past the end: row 0 follows
        {"everything selected", {0, 1, 2, 3, 4}, 2, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        CPlayList list;
        MakeRows(list, 5);
        list.SetCurrentTrack(c.playing);
        g_nCurrentIndex = c.playing;
        g_strCurrentFile = g_arrPlayList[size_t(c.playing)];
        for (int r : c.selected)
            list.SetSel(r, true);
        list.DeleteSelected();
        EXPECT_EQ(list.GetCurrentTrack(), c.markAfter);
        EXPECT_EQ(list.IsCurrentRemoved(), c.markAfter < 0);
        EXPECT_EQ(g_nCurrentIndex, c.indexAfter);
        if (c.markAfter >= 0) {
            EXPECT_EQ(list.GetTrackPath(c.markAfter), "p" + std::to_string(c.playing));
        }
        // The name of the playing file stays even when its row has been deleted.
        EXPECT_EQ(g_strCurrentFile, "p" + std::to_string(c.playing));
        ExpectInStep(list);
    }
}

TEST_F(PlayListTest, DeleteAllEmptiesRowsAndPaths) {
    CPlayList list;
    MakeRows(list, 3);
    list.SetCurrentTrack(2);
    g_nCurrentIndex = 2;
    bool reset = false;
    list.SetListener([&](CPlayList::Change c, int) { reset |= c == CPlayList::Change::Reset; });
    list.DeleteAll();
    EXPECT_TRUE(reset);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurrentTrack(), -1);
    EXPECT_EQ(g_nCurrentIndex, 0);
    ExpectInStep(list);
}

TEST_F(PlayListTest, SelectFirstTrackAfterAnAddition) {
    CPlayList list;
    list.SelectFirstTrack(); // empty: nothing changes
    EXPECT_EQ(g_strCurrentFile, "");
    EXPECT_EQ(list.GetCurSel(), -1);
    MakeRows(list, 3);
    list.SetSel(2, true);
    g_nCurrentIndex = 2;
    list.SelectFirstTrack();
    EXPECT_EQ(g_nCurrentIndex, 0);
    EXPECT_EQ(g_strCurrentFile, "p0");
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{0});

    // While a track plays it stays current: the index, the file and a removed row's
    // follower; the focus still goes to row 0.
    list.SetCurrentTrack(2);
    g_nCurrentIndex = 2;
    g_strCurrentFile = "p2";
    // SetCurSel moves the selection from row 0 to row 2, so the deletion takes p2 alone and index
    // 2 is then one past the two rows left.
    list.SetCurSel(2);
    list.DeleteSelected();
    ASSERT_TRUE(list.IsCurrentRemoved());
    g_bPlaying = 1;
    // The added track becomes row 2, where the index is waiting, so it now follows the removed
    // track; SelectFirstTrack must not reset that while g_bPlaying is set.
    list.AddTrack("/m/p3");
    list.SelectFirstTrack();
    EXPECT_EQ(g_nCurrentIndex, 2);
    EXPECT_EQ(g_strCurrentFile, "p2");
    EXPECT_TRUE(list.IsCurrentRemoved());
    EXPECT_EQ(list.GetCurSel(), 0);
    // Stopped, an addition starts the order from row 0 again.
    g_bPlaying = 0;
    list.SelectFirstTrack();
    EXPECT_EQ(g_nCurrentIndex, 0);
    EXPECT_EQ(g_strCurrentFile, "p0");
    EXPECT_FALSE(list.IsCurrentRemoved());
}

TEST_F(PlayListTest, SetCurrentTrackRepaintsOldRowAndShowsNewOne) {
    CPlayList list;
    MakeRows(list, 4);
    std::vector<std::pair<CPlayList::Change, int>> events;
    list.SetListener([&](CPlayList::Change c, int row) { events.emplace_back(c, row); });
    list.SetCurrentTrack(1);
    list.SetCurrentTrack(3);
    using C = CPlayList::Change;
    // The first call has no old row to repaint and reports just the new one; the second reports
    // old row 1 before new row 3.
    EXPECT_EQ(events, (std::vector<std::pair<C, int>>{
                          {C::CurrentChanged, 1}, {C::RowUpdated, 1}, {C::CurrentChanged, 3}}));
    EXPECT_EQ(list.GetCurrentTrack(), 3);
}

// Case is ignored and the last extension decides, so a.wav.txt is turned down. The point is
// required, but nothing has to stand before it: .mp3 passes and mp3 doesn't. The extension must
// match as a whole, so m3u8 doesn't pass as m3u.
TEST_F(PlayListTest, AcceptsDroppedFile) {
    // Every type the Add File dialog offers, and lists.
    const std::pair<const char*, bool> cases[] = {
        {"x.mp3", true},    {"list.M3U", true}, {"/a/B.Mp3", true}, {"y.txt", false},
        {"demomp3", false}, {".mp3", true},     {"mp3", false},     {"x.mp3.wav", true},
        {"a.mp2", true},    {"a.MP1", true},    {"a.mid", true},    {"a.Midi", true},
        {"a.rmi", true},    {"a.WAV", true},    {"a.wma", true},    {"a.wav.txt", false},
        {"a.mp4", false},   {"a.ogg", false},   {"awav", false},    {"a.m3u8", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPlayList::AcceptsDroppedFile(c.first), c.second) << c.first;
}

} // namespace
