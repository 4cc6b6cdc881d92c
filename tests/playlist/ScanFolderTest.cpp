/*
 * Builds small folder trees on disk, scans them with CPlayList::ScanFolder and compares the rows
 * that result, in order, with the expected paths. The optional callback is counted to see how many
 * folders were visited. The fixture remembers the working directory before each test and returns
 * to it afterwards, because one test changes it and another checks that scanning does not.
 */
#include "PlayListFixture.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::WriteFile;

namespace {

class ScanFolderTest : public PlayListTest {
  protected:
    void SetUp() override {
        PlayListTest::SetUp();
        // With a null buffer getcwd allocates the result, so it is freed here. The "/" fallback
        // gives TearDown a folder it can change to.
        char* cwd = getcwd(nullptr, 0);
        m_cwd = cwd ? cwd : "/";
        free(cwd);
    }
    // Leaves m_dir before the base class tears down, as a test may have made it the working
    // directory.
    void TearDown() override {
        EXPECT_EQ(chdir(m_cwd.c_str()), 0);
        PlayListTest::TearDown();
    }
    void Make(const std::string& rel) { WriteFile(m_dir / rel, "x"); }
    // mkdir makes one level only: "b_sub" has to exist before "b_sub/deeper".
    void Folder(const std::string& rel) { ASSERT_EQ(mkdir((m_dir / rel).c_str(), 0755), 0); }
    static std::string Cwd() {
        char* cwd = getcwd(nullptr, 0);
        std::string s = cwd ? cwd : "";
        free(cwd);
        return s;
    }
    std::string m_cwd;
};

TEST_F(ScanFolderTest, DepthFirstInNameOrderTakingNamesEndingInMp3) {
    Folder("b_sub");
    Folder("b_sub/deeper");
    Folder("empty");
    Make("a.mp3");
    Make("b_sub/x.MP3");
    Make("b_sub/deeper/y.Mp3");
    Make("b_sub/z.wav");
    Make("c.wma");
    Make("demomp3");
    Make(".hidden.mp3");
    Make("list.m3u");
    Folder("folder.mp3"); // a folder is scanned, never added as a track
    Make("folder.mp3/inner.mp3");
    int folders = 0;
    CPlayList list;
    list.ScanFolder(m_dir.Path(), [&] { ++folders; });
    const std::string d = m_dir.Path();
    // Files and folders are sorted together, so the contents of b_sub come between a.mp3 and
    // demomp3. No dot is needed before "mp3", and names starting with a dot count.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{d + "/.hidden.mp3", d + "/a.mp3",
                                                     d + "/b_sub/deeper/y.Mp3", d + "/b_sub/x.MP3",
                                                     d + "/demomp3", d + "/folder.mp3/inner.mp3"}));
    // The scanned folder itself, b_sub, deeper, empty and folder.mp3.
    EXPECT_EQ(folders, 5);
    ExpectInStep(list);
    // The working directory is left alone (a scanned disk must stay unmountable).
    EXPECT_EQ(Cwd(), m_cwd);
    // Scanning changes no current track.
    EXPECT_EQ(g_nCurrentIndex, 0);
    EXPECT_EQ(g_strCurrentFile, "");
}

TEST_F(ScanFolderTest, NamesOrderedIgnoringCase) {
    for (const char* name : {"B.mp3", "_c.mp3", "a.mp3", "Zed.mp3", "b.mp3"})
        Make(name);
    CPlayList list;
    list.ScanFolder(m_dir.Path());
    const std::string d = m_dir.Path() + "/";
    // "_" sorts after "Z" but before "a" in ASCII, so having _c.mp3 last means names compare as if
    // in upper case.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{d + "a.mp3", d + "B.mp3", d + "b.mp3",
                                                     d + "Zed.mp3", d + "_c.mp3"}));
}

TEST_F(ScanFolderTest, EmptyMissingAndRelativeFolders) {
    Folder("empty");
    Folder("rel");
    Make("rel/r.mp3");
    CPlayList list;
    int folders = 0;
    list.ScanFolder(m_dir / "empty", [&] { ++folders; });
    list.ScanFolder(m_dir / "missing", [&] { ++folders; });
    EXPECT_EQ(list.GetCount(), 0);
    // A missing folder adds no rows but still makes one call, like an empty one.
    EXPECT_EQ(folders, 2);
    ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
    list.ScanFolder("rel");
    // The relative "rel" has become a full path in the row.
    EXPECT_EQ(Paths(list), std::vector<std::string>{m_dir.Path() + "/rel/r.mp3"});
    ExpectInStep(list);
}

TEST_F(ScanFolderTest, LinksToFoldersAreNotFollowed) {
    Folder("music");
    Make("music/song.mp3");
    // Following this link would lead back into music without end. A link to a file, like
    // alias.mp3, still becomes a row.
    ASSERT_EQ(symlink(".", (m_dir / "music/loop").c_str()), 0);
    ASSERT_EQ(symlink("song.mp3", (m_dir / "music/alias.mp3").c_str()), 0);
    CPlayList list;
    list.ScanFolder(m_dir / "music");
    EXPECT_EQ(Paths(list),
              (std::vector<std::string>{m_dir / "music/alias.mp3", m_dir / "music/song.mp3"}));
}

TEST_F(ScanFolderTest, RowsGetTitlesAndLengths) {
    TagFields tag;
    tag.title = "Tagged";
    WriteFile(m_dir / "one.mp3", Mp3Bytes(7, &tag));
    CPlayList list;
    list.ScanFolder(m_dir.Path());
    ASSERT_EQ(list.GetCount(), 1);
    // The row number and a dot are put before the title when it is displayed.
    EXPECT_EQ(list.GetDisplayText(0), "1.Tagged");
    EXPECT_EQ(list.GetTrackLength(0), "0:07");
}

} // namespace
