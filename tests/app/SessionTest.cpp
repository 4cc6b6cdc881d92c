// session.m3u8 on disk: rows and the current-track line written and read back (odd titles
// and paths, a row a list cannot hold), the line's grammar, and files that cannot be a
// session (not a list, binary, too large, not a regular file) set aside under a free name
// without blocking, the list then empty.
#include "NotRegularFiles.h"
#include "TempFolder.h"

#include "app/Session.h"
#include "playlist/Globals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

// Session files are written into a temporary folder, by WriteSession or as raw bytes, and read
// back through ReadSession, which fills a CPlayList by way of the callback that Loader makes. The
// result code, the rows in the list and the SessionCurrent are then checked together, as a file
// can load well and still give no current track. The line's grammar is checked apart, on strings,
// with ParseSessionLine and FormatSessionLine. ResetPlaybackGlobals runs around each test and
// before each list in the file loops, so no case starts from what an earlier one left.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetPlaybackGlobals(); }
    void TearDown() override { ResetPlaybackGlobals(); }

    // The returned callback holds the list by reference, so the list must outlive it. The line
    // hook comes from whoever calls the callback and goes on to LoadM3U unchanged.
    static SessionLoader Loader(CPlayList& list) {
        return [&list](const std::string& path, const CPlayList::LineHook& takeLine) {
            return list.LoadM3U(path, {}, takeLine);
        };
    }
    // lstat looks at the name itself: a link whose target is gone still counts as there, and
    // nothing is opened, so a pipe cannot block the check.
    static bool Exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }

    TempFolder m_dir;
};

struct Row {
    std::string path, title, length;
};

TEST_F(SessionTest, RowsAndTheCurrentTrackComeBackAsWritten) {
    // The titles hold what the format itself uses: commas, a line that looks like #EXTINF, one
    // that looks like the current-track line, and a line break. The last length has 61 minutes,
    // which must not turn into hours.
    const std::vector<Row> rows = {
        {"/music/Ünïcode 音乐/a, b.mp3", "Artist, with comma - 标题", "3:05"},
        {"/music/#hash and  spaces.wav", "#EXTINF:9,looks like a line", "0:09"},
        {"http://radio.example/stream?x=1,2", "#MELODECK-CURRENT:index=0", "61:01"},
        {"/music/gone away.mp3", "Title\r\nwith a break", "0:01"},
    };
    struct Case {
        const char* name;
        bool breakFirst; // a row whose path holds a line break comes first (it is left out)
        SessionCurrent current;
        // Differs from current.index when a row before it is left out: with the broken row at 0,
        // index 3 is rows[2] and reads back as 2. If the current row is itself left out, the
        // result is -1.
        int readIndex; // the index read back
    };
    // The positions have at most three decimals, as many as the line keeps, so they can be
    // compared without a tolerance after the round trip.
    const Case cases[] = {
        {"paused in the third row", false, {2, 12.345, SessionCurrent::kPaused}, 2},
        {"stopped in the first", false, {0, 0.0, SessionCurrent::kStopped}, 0},
        {"playing the last, an hour in", false, {3, 3599.999, SessionCurrent::kPlaying}, 3},
        {"no current track", false, {-1, 0.0, SessionCurrent::kStopped}, -1},
        {"a left-out row before it", true, {3, 1.5, SessionCurrent::kPaused}, 2},
        {"the current row left out", true, {0, 1.5, SessionCurrent::kPaused}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPlaybackGlobals();
        CPlayList list;
        if (c.breakFirst)
            list.AddItem({"/music/line\nbreak.mp3", "Broken", "0:02"});
        for (const Row& r : rows)
            list.AddItem({r.path, r.title, r.length});
        const std::string path = SessionPath(m_dir.Path());
        // A row that cannot be written does not make the write fail: with breakFirst the list has
        // five rows, the file gets four, and the result is still true.
        ASSERT_TRUE(WriteSession(path, list, c.current));

        // Plain text other players read: the header, our line (a line of its own), the entries.
        const std::string text = ReadFile(path);
        EXPECT_EQ(text.rfind("#EXTM3U\r\n", 0), 0u);
        // The line break in the search text matters: the third row's title also contains the
        // marker, after a comma within its line, and a search for the marker alone would find it
        // in every case.
        EXPECT_EQ(text.find("\r\n#MELODECK-CURRENT:") != std::string::npos, c.readIndex >= 0);

        ResetPlaybackGlobals();
        CPlayList back;
        SessionCurrent current;
        ASSERT_EQ(ReadSession(path, Loader(back), current), SessionRead::kLoaded);
        ASSERT_EQ(back.GetCount(), int(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(back.GetTrackPath(int(i)), rows[i].path);
            EXPECT_EQ(back.GetTrackLength(int(i)), rows[i].length);
        }
        // Titles are compared one by one because the last does not come back as written: its \r\n
        // becomes a single space.
        EXPECT_EQ(back.GetTrackTitle(0), rows[0].title);
        EXPECT_EQ(back.GetTrackTitle(1), rows[1].title);
        EXPECT_EQ(back.GetTrackTitle(2), rows[2].title);
        EXPECT_EQ(back.GetTrackTitle(3), "Title with a break");
        EXPECT_EQ(current.index, c.readIndex);
        if (c.readIndex >= 0) {
            EXPECT_DOUBLE_EQ(current.position, c.current.position);
            EXPECT_EQ(current.state, c.current.state);
        }
    }
}

TEST_F(SessionTest, TheCurrentLineReadsOnlyWhatItWrites) {
    struct Case {
        std::string line;
        bool ok;
        int index;
        double position;
        SessionCurrent::State state;
    };
    // Fields may come in any order and unknown ones are passed over, but index is required; a
    // missing position reads as 0 and a missing state as stopped. One bad field refuses the whole
    // line and leaves the defaults, even after a good index. In position=1,5 the comma ends the
    // field, so 5 is left as a field with no name.
    const Case cases[] = {
        {"#MELODECK-CURRENT:index=3,position=12.345,state=paused", true, 3, 12.345,
         SessionCurrent::kPaused},
        {"#MELODECK-CURRENT:state=playing,index=0,position=7", true, 0, 7.0,
         SessionCurrent::kPlaying},
        {"#MELODECK-CURRENT:index=5", true, 5, 0.0, SessionCurrent::kStopped},
        {"#MELODECK-CURRENT:index=1,later=yes", true, 1, 0.0, SessionCurrent::kStopped},
        {"#MELODECK-CURRENT:position=1.5,state=paused", false, -1, 0, SessionCurrent::kStopped},
        {"#MELODECK-CURRENT:index=-1", false, -1, 0, SessionCurrent::kStopped},
        {"#MELODECK-CURRENT:index=99999999999", false, -1, 0, SessionCurrent::kStopped},
        {"#MELODECK-CURRENT:index=1,position=1,5", false, -1, 0, SessionCurrent::kStopped},
        {"#MELODECK-CURRENT:index=1,position=nan", false, -1, 0, SessionCurrent::kStopped},
        {"#MELODECK-CURRENT:index=1,state=Paused", false, -1, 0, SessionCurrent::kStopped},
        {"#melodeck-current:index=1", false, -1, 0, SessionCurrent::kStopped},
        {"#EXTINF:10,index=1", false, -1, 0, SessionCurrent::kStopped},
    };
    for (const Case& c : cases) {
        SessionCurrent read;
        EXPECT_EQ(ParseSessionLine(c.line, read), c.ok) << c.line;
        EXPECT_EQ(read.index, c.index) << c.line;
        EXPECT_DOUBLE_EQ(read.position, c.position) << c.line;
        EXPECT_EQ(read.state, c.state) << c.line;
    }
    // Written with three decimals whatever the process's locale, and nothing odd written.
    EXPECT_EQ(FormatSessionLine({3, 12.3456, SessionCurrent::kPaused}),
              "#MELODECK-CURRENT:index=3,position=12.346,state=paused");
    // A negative position is written as zero.
    EXPECT_EQ(FormatSessionLine({0, -1.0, SessionCurrent::kPlaying}),
              "#MELODECK-CURRENT:index=0,position=0.000,state=playing");
}

TEST_F(SessionTest, ALineThatDoesNotReadOrAnIndexPastTheRowsLeavesNoCurrentTrack) {
    const std::string path = SessionPath(m_dir.Path());
    // The first line does not parse; the second does, but with two rows only 0 and 1 are valid.
    // Both files still count as loaded, so a bad marker never costs the user the list.
    for (const char* line : {"#MELODECK-CURRENT:index=x", "#MELODECK-CURRENT:index=2"}) {
        ResetPlaybackGlobals();
        WriteFile(path, std::string("#EXTM3U\r\n") + line + "\r\n/a.mp3\r\n/b.mp3\r\n");
        CPlayList list;
        SessionCurrent current;
        EXPECT_EQ(ReadSession(path, Loader(list), current), SessionRead::kLoaded) << line;
        EXPECT_EQ(list.GetCount(), 2) << line; // the line is no row
        EXPECT_EQ(current.index, -1) << line;
    }
    CPlayList list;
    SessionCurrent current;
    // A file that is not there is told apart from a damaged one: kNone, not kSetAside.
    EXPECT_EQ(ReadSession(m_dir / "missing.m3u8", Loader(list), current), SessionRead::kNone);
}

TEST_F(SessionTest, WhatCannotBeASessionIsSetAsideAndNothingLoads) {
    testsupport::NotRegularFiles special(m_dir, ".m3u8");
    struct Case {
        std::string kind, path;
    };
    std::vector<Case> cases;
    for (const testsupport::NotRegularFile& f : special.All())
        cases.push_back({f.kind, f.path});
    const auto file = [&](const std::string& name, const std::string& bytes) {
        WriteFile(m_dir / name, bytes);
        return m_dir / name;
    };
    cases.push_back({"not a list", file("text.m3u8", "WndPosition:1,2\r\n/a.mp3\r\n")});
    // The length is given because the first byte is zero and would end a plain C string. The
    // header is present but not at the start, which is not enough.
    cases.push_back({"binary", file("binary.m3u8", std::string("\x00\xFF\x10#EXTM3U\n", 11))});
    const std::string large = file("large.m3u8", "#EXTM3U\r\n/a.mp3\r\n");
    // One byte over the limit. The file begins as a good list, so its start alone gives no reason
    // to refuse it.
    ASSERT_EQ(truncate(large.c_str(), kMaxSessionBytes + 1), 0); // sparse: cheap to make
    cases.push_back({"over-long", large});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ResetPlaybackGlobals();
        CPlayList list;
        SessionCurrent current;
        std::string setAside;
        EXPECT_EQ(ReadSession(c.path, Loader(list), current, &setAside), SessionRead::kSetAside);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(current.index, -1);
        EXPECT_EQ(setAside, c.path + ".damaged");
        EXPECT_FALSE(Exists(c.path));
        EXPECT_TRUE(Exists(setAside));
    }
    // An earlier file set aside is kept: the next one takes the next free name.
    const std::string again = file("text.m3u8", "not a list either");
    CPlayList list;
    SessionCurrent current;
    std::string setAside;
    EXPECT_EQ(ReadSession(again, Loader(list), current, &setAside), SessionRead::kSetAside);
    EXPECT_EQ(setAside, again + ".damaged.1");
    EXPECT_EQ(ReadFile(again + ".damaged"), "WndPosition:1,2\r\n/a.mp3\r\n");
    EXPECT_EQ(ReadFile(again + ".damaged.1"), "not a list either");
}

} // namespace
