/*
 * Exercises LoadM3U and SaveM3U of CPlayList on small lists written by the tests, on sample lists
 * from the test data folder and on files of several hundred megabytes. Both calls return the
 * number of entries read or written, or -1 when a list is refused or a save fails. Load tests
 * compare the resulting rows; save tests compare the bytes, permissions and links left on disk.
 * The loaded paths also go into the global g_arrPlayList, so a test with several lists calls
 * ResetGlobals before a load whose rows it checks against that array.
 */
#include "FileSizeLimit.h"
#include "PlayListFixture.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// All three fields are texts, so a length is compared as it is shown and "00:00" differs from
// "0:00".
struct Row {
    std::string path, title, length;
    bool operator==(const Row& o) const {
        return path == o.path && title == o.title && length == o.length;
    }
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.path << " | " << r.title << " | " << r.length << "}";
}

std::vector<Row> Rows(const CPlayList& list) {
    std::vector<Row> rows;
    for (int i = 0; i < list.GetCount(); ++i)
        rows.push_back({list.GetTrackPath(i), list.GetTrackTitle(i), list.GetTrackLength(i)});
    return rows;
}

// result is what LoadM3U returns and rows is the whole list afterwards, so rows is empty both for
// a refused file (-1) and for one without entries (0).
struct LoadCase {
    const char* name;
    std::string text;
    int result;
    std::vector<Row> rows;
};

// An info line gives seconds and title to the path line after it. Without a usable one the title
// is a number plus the file name without its extension, and the length reads "00:00". Otherwise
// the length is minutes and seconds: 185 / 60 = 3 and 185 % 60 = 5 give "3:05", while -1 gives
// "0:-1", matching C++ division with 0 minutes and -1 left over.
TEST_F(PlayListTest, LoadM3uGrammar) {
    const std::string d = m_dir.Path() + "/"; // relative paths are taken from the list's folder
    const std::string up = m_dir.Path().substr(0, m_dir.Path().rfind('/') + 1); // its parent
    // The number in such a title is the character '0' plus the row's position, so row 10 gets '0'
    // + 10, which is ':', and the title ":ten". Unreadable seconds leave the previous value
    // standing: after 90, "#EXTINF:x,B" still gives 1:30. The title starts after the first comma
    // wherever the colon is, so "#EXTINF,5:B" has the title "5:B". CR LF is one line end and a
    // lone CR is one too, so "\r\r" makes a blank entry.
    const LoadCase cases[] = {
        {"the written form",
         "#EXTM3U\r\n#EXTINF:185,A - B\r\nC:\\m\\a.mp3\r\n",
         1,
         {{"C:\\m\\a.mp3", "A - B", "3:05"}}},
        {"path without info line",
         "#EXTM3U\n/m/Song.mp3\n",
         1,
         {{"/m/Song.mp3", "1Song", "00:00"}}},
        {"unreadable seconds are 0 and the file is asked",
         "#EXTM3U\n#EXTINF:abc,Title\nSong.mp3\n",
         1,
         {{d + "Song.mp3", "Song", "0:00"}}},
        {"second info line wins",
         "#EXTM3U\n#EXTINF:10,First\n#EXTINF:20,Second\nx\n",
         1,
         {{d + "x", "Second", "0:20"}}},
        {"blank line is an entry", "#EXTM3U\n\n", 1, {{"", "1", "00:00"}}},
        {"lower-case info line", "#EXTM3U\n#extinf:75,Low\ny\n", 1, {{d + "y", "Low", "1:15"}}},
        {"info line without comma is ignored",
         "#EXTM3U\n#EXTINF:75 NoComma\nz\n",
         1,
         {{d + "z", "1z", "00:00"}}},
        {"comma before colon keeps the last seconds",
         "#EXTM3U\n#EXTINF:90,A\na\n#EXTINF,5:B\nb\n",
         2,
         {{d + "a", "A", "1:30"}, {d + "b", "5:B", "1:30"}}},
        {"unreadable seconds keep the last value",
         "#EXTM3U\n#EXTINF:90,A\na\n#EXTINF:x,B\nb\n",
         2,
         {{d + "a", "A", "1:30"}, {d + "b", "B", "1:30"}}},
        {"seconds read like a stream",
         "#EXTM3U\n#EXTINF: +42x,T\nt\n",
         1,
         {{d + "t", "T", "0:42"}}},
        {"negative seconds",
         "#EXTM3U\n#EXTINF:-1,Neg\n/nowhere/neg.mp3\n",
         1,
         {{"/nowhere/neg.mp3", "neg", "0:-1"}}},
        {"empty title takes a number",
         "#EXTM3U\n#EXTINF:61,\n/a/b.ogg\n",
         1,
         {{"/a/b.ogg", "1b", "1:01"}}},
        {"title keeps commas and colons",
         "#EXTM3U\n#EXTINF:5,a, b: c\np\n",
         1,
         {{d + "p", "a, b: c", "0:05"}}},
        {"other # lines are paths",
         "#EXTM3U\n#EXTVLCOPT:x\n",
         1,
         {{d + "#EXTVLCOPT:x", "1#EXTVLCOPT:x", "00:00"}}},
        {"path kept exactly, last line without LF",
         "#EXTM3U\n  spaced path.mp3 ",
         1,
         {{d + "  spaced path.mp3 ", "1  spaced path", "00:00"}}},
        {"numbers count through the code table",
         "#EXTM3U\n1\n2\n3\n4\n5\n6\n7\n8\n9\nten\n",
         10,
         {{d + "1", "11", "00:00"},
          {d + "2", "22", "00:00"},
          {d + "3", "33", "00:00"},
          {d + "4", "44", "00:00"},
          {d + "5", "55", "00:00"},
          {d + "6", "66", "00:00"},
          {d + "7", "77", "00:00"},
          {d + "8", "88", "00:00"},
          {d + "9", "99", "00:00"},
          {d + "ten", ":ten", "00:00"}}},
        {"CP936 list",
         "#EXTM3U\n#EXTINF:3,\xC4\xE3\xBA\xC3\n/\xB8\xE8.mp3\n",
         1,
         {{"/歌.mp3", "你好", "0:03"}}},
        {"UTF-8 list", "#EXTM3U\n#EXTINF:3,你好\n/歌.mp3\n", 1, {{"/歌.mp3", "你好", "0:03"}}},
        {"encoding decided per line",
         "#EXTM3U\n#EXTINF:1,你好\n/歌.mp3\n#EXTINF:2,\xC4\xE3\n/\xB8\xE8.mp3\n",
         2,
         {{"/歌.mp3", "你好", "0:01"}, {"/歌.mp3", "你", "0:02"}}},
        {"relative paths from the list's folder, made lexically normal",
         "#EXTM3U\n./a.mp3\nsub/b.mp3\n../c.mp3\n" + d + "sub/./../e.mp3\n",
         4,
         {{d + "a.mp3", "1a", "00:00"},
          {d + "sub/b.mp3", "2b", "00:00"},
          {up + "c.mp3", "3c", "00:00"},
          {d + "e.mp3", "4e", "00:00"}}},
        {"URLs and Windows paths kept as written",
         "#EXTM3U\nhttp://host/a.mp3\nC:\\m\\b.mp3\nd:/c.mp3\nx:y\n",
         4,
         {{"http://host/a.mp3", "1a", "00:00"},
          {"C:\\m\\b.mp3", "2b", "00:00"},
          {"d:/c.mp3", "3c", "00:00"},
          {d + "x:y", "4x:y", "00:00"}}},
        {"empty file", "", 0, {}},
        {"header only", "#EXTM3U\r\n", 0, {}},
        {"lower-case header", "#extm3u\nx\n", -1, {}},
        {"header with trailing blank", "#EXTM3U \nx\n", -1, {}},
        {"byte order mark", "\xEF\xBB\xBF#EXTM3U\r\nx\r\n", 1, {{d + "x", "1x", "00:00"}}},
        {"byte order mark alone", "\xEF\xBB\xBF", 0, {}},
        {"byte order mark before something else", "\xEF\xBB\xBFx\n#EXTM3U\n", -1, {}},
        {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF#EXTM3U\n", -1, {}},
        {"header without line end", "#EXTM3U", 0, {}},
        {"header run on", "#EXTM3Ux\n", -1, {}},
        {"CR alone ends lines too",
         "#EXTM3U\r#EXTINF:5,T\r/a.mp3\r\n/b.mp3\r\r/c.mp3",
         4,
         {{"/a.mp3", "T", "0:05"},
          {"/b.mp3", "2b", "00:00"},
          {"", "3", "00:00"},
          {"/c.mp3", "4c", "00:00"}}},
        {"a title of 16 KiB is kept",
         "#EXTM3U\n#EXTINF:5," + std::string(16384, 't') + "\n/ok.mp3\n",
         1,
         {{"/ok.mp3", std::string(16384, 't'), "0:05"}}},
        {"a path longer than any that opens is passed over",
         "#EXTM3U\n/" + std::string(5000, 'p') + "\n/ok.mp3\n",
         1,
         {{"/ok.mp3", "1ok", "00:00"}}},
        {"an info line longer than any real title is passed over",
         "#EXTM3U\n#EXTINF:5,Kept\n#EXTINF:6," + std::string(100000, 't') + "\n/ok.mp3\n",
         1,
         {{"/ok.mp3", "Kept", "0:05"}}},
    };
    // ExpectInStep needs g_arrPlayList to hold the paths of this case's list alone, hence the
    // reset before each load.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        std::string path = m_dir / "list.m3u";
        WriteFile(path, c.text);
        CPlayList list;
        EXPECT_EQ(list.LoadM3U(path), c.result);
        EXPECT_EQ(Rows(list), c.rows);
        ExpectInStep(list);
    }
}

TEST_F(PlayListTest, LoadAppendsAndLeavesTheCurrentTrack) {
    CPlayList list;
    list.AddItem(TrackItem{"old", "Old", "1:00"});
    list.SetCurrentTrack(0);
    g_nCurrentIndex = 0;
    g_strCurrentFile = "old";
    WriteFile(m_dir / "l.m3u", "#EXTM3U\n#EXTINF:1,A\na\n#EXTINF:2,B\nb\n");
    int entries = 0;
    // The optional callback runs once for each entry taken in, so its count equals the returned 2
    // and leaves out the row that was there before.
    EXPECT_EQ(list.LoadM3U(m_dir / "l.m3u", [&] { ++entries; }), 2);
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(g_arrPlayList, (std::vector<std::string>{"old", m_dir / "a", m_dir / "b"}));
    EXPECT_EQ(list.GetCurrentTrack(), 0);
    EXPECT_EQ(g_strCurrentFile, "old");
    EXPECT_EQ(list.LoadM3U(m_dir / "missing.m3u"), -1);
    EXPECT_EQ(list.LoadM3U(m_dir.Path()), -1); // a folder
    EXPECT_EQ(list.GetCount(), 3);
}

// An info line of 0 seconds makes the loader ask the file, whose tag then replaces the listed
// title as well: "Listed" becomes "Band - From Tag", with 0:42 from 42 seconds of audio. Where 9
// seconds are given, the same file changes nothing.
TEST_F(PlayListTest, EntriesWithoutSecondsAreFilledFromTheFile) {
    TagFields tag;
    tag.title = "From Tag";
    tag.artist = "Band";
    WriteFile(m_dir / "t.mp3", Mp3Bytes(42, &tag));
    WriteFile(m_dir / "l.m3u", "#EXTM3U\n#EXTINF:0,Listed\n" + (m_dir / "t.mp3") +
                                   "\n#EXTINF:9,Kept\n" + (m_dir / "t.mp3") + "\n");
    CPlayList list;
    ASSERT_EQ(list.LoadM3U(m_dir / "l.m3u"), 2);
    EXPECT_EQ(list.GetTrackTitle(0), "Band - From Tag");
    EXPECT_EQ(list.GetTrackLength(0), "0:42");
    EXPECT_EQ(list.GetTrackTitle(1), "Kept");
    EXPECT_EQ(list.GetTrackLength(1), "0:09");
}

TEST_F(PlayListTest, SaveWritesCrLfLines) {
    CPlayList list;
    list.AddItem(TrackItem{"C:\\m\\a.mp3", "A - B", "3:05"});
    std::string path = m_dir / "out.m3u";
    EXPECT_EQ(list.SaveM3U(path), 1);
    EXPECT_EQ(ReadFile(path), "#EXTM3U\r\n#EXTINF:185,A - B\r\nC:\\m\\a.mp3\r\n");
}

// A line break inside a title would split the info line, so it is written as a space, with CR LF
// counting as one break. An empty length and "00:00" both become 0 seconds.
TEST_F(PlayListTest, SaveMendsTitlesAndMissingLengths) {
    CPlayList list;
    list.AddItem(TrackItem{"/a.wma", "two\nlines", ""});
    list.AddItem(TrackItem{"/b.mp3", "cr\r\nlf\rend", "00:00"});
    std::string path = m_dir / "out.m3u";
    EXPECT_EQ(list.SaveM3U(path), 2);
    EXPECT_EQ(ReadFile(path), "#EXTM3U\r\n#EXTINF:0,two lines\r\n/a.wma\r\n"
                              "#EXTINF:0,cr lf end\r\n/b.mp3\r\n");
    // A new file would hardly get the mode 0604 by itself, so finding it after the save shows that
    // it came from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    CPlayList empty;
    EXPECT_EQ(empty.SaveM3U(path), 0);
    EXPECT_EQ(ReadFile(path), "#EXTM3U\r\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u); // replacing a list keeps its permissions
}

// The rows are easy to misread: a comma and a colon in a title, 60 minutes that must not turn into
// an hour, a title that begins like an info line. All lengths are above zero, so titles and
// lengths come from the list and the files need not exist.
TEST_F(PlayListTest, SaveThenLoadGivesTheSameRows) {
    CPlayList list;
    list.AddItem(TrackItem{"/music/一.mp3", "Artist, Name - Title: Side 1", "3:05"});
    list.AddItem(TrackItem{"/music/two.ogg", "Two", "60:00"});
    list.AddItem(TrackItem{"/x/#hash.mp3", "#EXTINF-like title", "0:01"});
    std::string path = m_dir / "round.m3u";
    ASSERT_EQ(list.SaveM3U(path), 3);
    CPlayList back;
    // Takes the paths of list out of g_arrPlayList, so that it ends up holding those of back
    // alone.
    ResetGlobals();
    ASSERT_EQ(back.LoadM3U(path), 3);
    EXPECT_EQ(Rows(back), Rows(list));
    ExpectInStep(back);
}

TEST_F(PlayListTest, FailedSaveIsReportedAndKeepsTheOldList) {
    std::string path = m_dir / "keep.m3u";
    const std::string old = "#EXTM3U\r\n#EXTINF:1,Old\r\nold.mp3\r\n";
    WriteFile(path, old);
    CPlayList list;
    // A row takes at least 45 bytes, 14 for the info line and 31 for the path line, so 200 rows
    // need 9000 bytes or more and can't fit under the limit of 1024 used below.
    for (int i = 0; i < 200; ++i)
        list.AddItem(
            TrackItem{"/some/long/path/to/track" + std::to_string(i) + ".mp3", "t", "1:00"});
    EXPECT_EQ(list.SaveM3U(m_dir / "no/such/folder/x.m3u"), -1);

    // A write that fails half-way (the file size limit) must leave the old list whole.
    int result = 0;
    ASSERT_TRUE(testsupport::WithFileSizeLimit(1024, [&] { result = list.SaveM3U(path); }));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadFile(path), old);
    // No temporary file is left behind.
    EXPECT_EQ(system(("test $(ls -A '" + m_dir.Path() + "' | wc -l) -eq 1").c_str()), 0);
}

struct RealList {
    const char* file;
    int result;
    std::vector<Row> firstRows; // the first rows, in order
};

TEST_F(PlayListTest, RealWorldLists) {
    const std::string td = MELODECK_TESTDATA;
    const std::string mopidy = td + "/m3u-mopidy/";
    // In an accepted list, a line starting with # that isn't an info line counts as an entry, so
    // "# test" becomes a path in the list's folder. 87:00 stands for 87 * 60 = 5220 seconds.
    const RealList cases[] = {
        {"m3u-mopidy/empty.m3u", 0, {}},
        {"m3u-mopidy/empty-ext.m3u", 0, {}},
        {"m3u-mopidy/one.m3u", -1, {}},
        {"m3u-mopidy/comment.m3u", -1, {}},
        {"m3u-mopidy/one-ext.m3u", 1, {{mopidy + "song1.mp3", "song1", "0:-1"}}},
        {"m3u-mopidy/two-ext.m3u",
         2,
         {{mopidy + "song1.mp3", "song1", "0:-1"}, {mopidy + "song2.mp3", "Song #2", "1:00"}}},
        {"m3u-mopidy/comment-ext.m3u",
         3,
         {{mopidy + "# test", "1# test", "00:00"},
          {mopidy + "# test", "# test", "0:-1"},
          {mopidy + "song1.mp3", "3song1", "00:00"}}},
        {"m3u-rust-m3u-crate/ext.m3u",
         9,
         {{"", "1", "00:00"},
          {"C:\\Documents and Settings\\I\\My Music\\Sample.mp3", " Sample artist - Sample title",
           "2:03"}}},
        {"m3u-totem-pl-parser/radioclasica.mp3.m3u",
         1,
         {{"http://195.10.10.207/rtve/radioclasica.mp3?GKID=8b5081ecad8d11e2973900163e914f68",
           "radioclasica", "0:-1"}}},
        {"m3u-totem-pl-parser/live-streaming.m3u",
         3,
         {{td + "/m3u-totem-pl-parser/#EXT-X-TARGETDURATION:5220", "1#EXT-X-TARGETDURATION:5220",
           "00:00"},
          {"http://media.example.com/entire.ts", "2entire", "87:00"}}},
        {"m3u-totem-pl-parser/radios-freebox.m3u", -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ResetGlobals();
        CPlayList list;
        EXPECT_EQ(list.LoadM3U(td + "/" + c.file), c.result);
        std::vector<Row> rows = Rows(list);
        // std::min cuts the rows down and never pads them: if fewer were loaded than firstRows
        // names, the sizes differ and the comparison fails.
        rows.resize(std::min(rows.size(), c.firstRows.size()));
        EXPECT_EQ(rows, c.firstRows);
        ExpectInStep(list);
    }
}

TEST_F(PlayListTest, LatinOneListIsReadWithoutBreakingTheText) {
    // Neither line is UTF-8 and no file has the raw name, so both are read as code page
    // 936: E6 F8 is 骧, E5 starts no character there.
    const std::string folder = std::string(MELODECK_TESTDATA) + "/m3u-mopidy/";
    CPlayList list;
    EXPECT_EQ(list.LoadM3U(folder + "encoding-ext.m3u"), 1);
    EXPECT_EQ(Rows(list), (std::vector<Row>{{folder + "骧\uFFFD.mp3", "骧\uFFFD", "0:-1"}}));
}

// The byte E9 in the third name isn't valid UTF-8 there. Unlike in the test above, a file with
// exactly these bytes exists, so the name must stay raw; a converted one would open nothing.
TEST_F(PlayListTest, MixedFileNamesAreFoundAgainAfterSaveAndLoad) {
    const std::vector<std::string> names = {"Grüße.mp3", "歌曲.mp3", "caf\xE9.mp3"};
    ASSERT_EQ(mkdir((m_dir / "music").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((m_dir / "lists").c_str(), 0755), 0);
    std::vector<std::string> paths, relative = {"#EXTM3U"};
    for (const std::string& name : names) {
        paths.push_back(m_dir / "music/" + name);
        WriteFile(paths.back(), Mp3Bytes(2));
        relative.push_back("../music/" + name);
    }
    CPlayList list;
    for (const std::string& path : paths)
        list.AddTrack(path);
    ASSERT_EQ(list.SaveM3U(m_dir / "lists/saved.m3u"), 3);
    std::string text;
    for (const std::string& line : relative)
        text += line + "\r\n";
    WriteFile(m_dir / "lists/relative.m3u", text);

    for (const char* file : {"saved.m3u", "relative.m3u"}) {
        SCOPED_TRACE(file);
        ResetGlobals();
        CPlayList back;
        ASSERT_EQ(back.LoadM3U(m_dir / "lists/" + file), 3);
        for (int i = 0; i < 3; ++i) {
            struct stat st;
            EXPECT_EQ(stat(back.GetTrackPath(i).c_str(), &st), 0) << back.GetTrackPath(i);
        }
        // The saved list holds the full paths that were added, so they must come back byte for
        // byte; for the relative list it is enough that the files are found.
        if (std::string(file) == "saved.m3u") {
            EXPECT_EQ(Paths(back), paths);
        }
    }
}

// Bytes this process has read from files so far.
long long BytesRead() {
    // The file consists of pairs of a key and a number. rchar counts the bytes delivered by read
    // calls, including those served from the cache.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// A zero byte is not a line end, so "#EXTM3U" followed by zeros is no more a header than
// "#EXTM3Ux", and the loader can refuse without searching for the end of the line.
TEST_F(PlayListTest, HugeFileWithoutTheHeaderIsRefusedFromItsFirstBytes) {
    const struct {
        const char* name;
        std::string start;
    } cases[] = {
        {"zeros", ""},
        {"header run on into zeros", "#EXTM3U"},
        {"byte order mark, then zeros", "\xEF\xBB\xBF"},
    };
    const off_t size = off_t(300) << 20;
    std::string path = m_dir / "huge.m3u";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.start);
        ASSERT_EQ(truncate(path.c_str(), size), 0); // sparse: zeros that take no room
        CPlayList list;
        // The counter covers the whole process, so the difference is what the load read plus the
        // few bytes of reading the counter. Less than 1 MiB out of 300 MiB means the loader
        // stopped near the start.
        long long before = BytesRead();
        ASSERT_GE(before, 0);
        EXPECT_EQ(list.LoadM3U(path), -1);
        EXPECT_LT(BytesRead() - before, 1 << 20);
        EXPECT_EQ(list.GetCount(), 0);
    }
}

// The largest resident size this process has had, in KiB.
long long PeakResidentKiB() {
    // VmHWM is a high-water mark that doesn't fall when memory is freed, so a buffer released
    // before the second reading still shows.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long long value = 0;
        // The number is read only once its key has matched; trying it on other words would put the
        // stream into a failed state and end the loop early.
        if (key == "VmHWM:" && status >> value)
            return value;
    }
    return -1;
}

TEST_F(PlayListTest, AHugeLineIsPassedOverWithoutBeingHeld) {
    // A 512 MiB line of zeros between two entries (sparse: it takes no room on disk).
    const std::string path = m_dir / "huge-line.m3u";
    WriteFile(path, "#EXTM3U\n/before.mp3\n");
    const off_t line = off_t(512) << 20;
    ASSERT_EQ(truncate(path.c_str(), off_t(ReadFile(path).size()) + line), 0);
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the load. Its leading line feed ends the line of zeros.
    std::ofstream(path, std::ios::app | std::ios::binary) << "\n/after.mp3\n";
    const long long before = PeakResidentKiB();
    ASSERT_GT(before, 0);
    CPlayList list;
    EXPECT_EQ(list.LoadM3U(path), 2);
    EXPECT_EQ(list.GetTrackPath(0), "/before.mp3");
    EXPECT_EQ(list.GetTrackPath(1), "/after.mp3");
    // The limit is 64 MiB, an eighth of the line, so holding the line whole would go over it.
    EXPECT_LT(PeakResidentKiB() - before, 64 * 1024) << "the line was held in memory";
}

// A break in a title can be mended, but a changed path would name another file, so these rows are
// left out and the result counts the 2 written. CR matters as much as LF, because the loader ends
// lines at both.
TEST_F(PlayListTest, SaveLeavesOutPathsHoldingLineBreaks) {
    CPlayList list;
    list.AddItem(TrackItem{"/a.mp3", "A", "0:01"});
    list.AddItem(TrackItem{"/b\nc.mp3", "B", "0:02"});
    list.AddItem(TrackItem{"/d\re.mp3", "D", "0:03"});
    list.AddItem(TrackItem{"/f.mp3", "F", "0:04"});
    std::string path = m_dir / "out.m3u";
    EXPECT_EQ(list.SaveM3U(path), 2);
    EXPECT_EQ(ReadFile(path), "#EXTM3U\r\n#EXTINF:1,A\r\n/a.mp3\r\n#EXTINF:4,F\r\n/f.mp3\r\n");
}

// Renaming a new file onto the link would leave a plain file in its place. The save must follow
// the link instead, replace the target with its mode kept, and leave the link a link.
TEST_F(PlayListTest, SaveThroughALinkReplacesItsTarget) {
    ASSERT_EQ(mkdir((m_dir / "dotfiles").c_str(), 0755), 0);
    const std::string target = m_dir / "dotfiles/list.m3u";
    WriteFile(target, "#EXTM3U\r\n");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink("dotfiles/list.m3u", (m_dir / "list.m3u").c_str()), 0);
    ASSERT_EQ(symlink("dotfiles/missing.m3u", (m_dir / "dangling.m3u").c_str()), 0);
    CPlayList list;
    list.AddItem(TrackItem{"/m/a.mp3", "A", "0:07"});

    EXPECT_EQ(list.SaveM3U(m_dir / "list.m3u"), 1);
    EXPECT_EQ(ReadFile(target), "#EXTM3U\r\n#EXTINF:7,A\r\n/m/a.mp3\r\n");
    struct stat st;
    ASSERT_EQ(lstat((m_dir / "list.m3u").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A link to nothing is not a place to save: it fails and stays as it was.
    EXPECT_EQ(list.SaveM3U(m_dir / "dangling.m3u"), -1);
    ASSERT_EQ(lstat((m_dir / "dangling.m3u").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(stat((m_dir / "dotfiles/missing.m3u").c_str(), &st), 0);
    // / binds tighter than +, so the folder path is joined first. The one expected entry is
    // list.m3u, with no temporary file beside it.
    EXPECT_EQ(system(("test $(ls -A '" + m_dir / "dotfiles" + "' | wc -l) -eq 1").c_str()), 0);
}

} // namespace
