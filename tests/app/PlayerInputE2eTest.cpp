// The real program given a hostile or stale config.cfg: a link another user planted (left
// alone, the lost settings said on standard error) and a position off every screen.
#include "E2eSuite.h"

#include "TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace e2e;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

constexpr int kCloseX = 315 + 21, kCloseY = 3 + 8;

class InputTest : public E2eSuite<> {};

TEST_F(InputTest, AConfigLinkOfAnotherUserIsLeftAloneAndTheLossIsSaid) {
    if (geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs root";
    TempFolder victim;
    const std::string target = victim / "notes.txt";
    WriteFile(target, "someone else's file\n");
    Player p(X());
    const std::string link = p.Folder() + "/config.cfg";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0); // nobody's link
    ASSERT_TRUE(p.Start());
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    Sleep(800); // the fade-in
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(10000), 0);
    EXPECT_EQ(ReadFile(target), "someone else's file\n");
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const std::string err = p.Stderr();
    EXPECT_NE(err.find("melodeck: cannot write " + link), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(InputTest, APositionOffEveryScreenIsMovedOntoTheScreenAndSavedThere) {
    for (const char* position : {"-5000,-5000", "5000,4000"}) {
        SCOPED_TRACE(position);
        Player p(X(), std::string("WndPosition:") + position +
                          "\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
        ASSERT_TRUE(p.Start());
        const std::string main = p.WaitForMainWindow();
        ASSERT_FALSE(main.empty()) << p.Stderr();
        const Rect g = X().Geometry(main);
        // Whole on the 1024 x 768 screen, in the corner nearest where it was asked.
        EXPECT_EQ(g.x, position[0] == '-' ? 0 : 1024 - 362);
        EXPECT_EQ(g.y, position[0] == '-' ? 0 : 768 - 186);
        // The playlist window keeps its place below the main window.
        const Rect l = X().Geometry(p.PlaylistWindow());
        EXPECT_EQ(l.x, g.x);
        EXPECT_EQ(l.y, g.y + 186 + 10);
        Sleep(800);
        p.Click(kCloseX, kCloseY);
        EXPECT_EQ(p.WaitForExit(10000), 0);
        EXPECT_EQ(p.ConfigText(), "WndPosition:" + std::to_string(g.x) + "," + std::to_string(g.y) +
                                      "\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
    }
}

} // namespace
