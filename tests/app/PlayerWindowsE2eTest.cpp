// The real program under Xvfb, its windows watched from outside: placement, fades, the
// playlist window's start state, dragging and Exit with the settings written, a second
// instance, the display missing, the tray, the menu's marks and the About windows.
#include "E2eSuite.h"

#include "Process.h"
#include "TempFolder.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace e2e;

namespace {

constexpr const char* kFirstStartConfig =
    "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n";

// Client points of the main window's controls.
constexpr int kCloseX = 315 + 21, kCloseY = 3 + 8;
constexpr int kMinX = 261 + 14, kMinY = 3 + 8;
constexpr int kMenuX = 3 + 14, kMenuY = 3 + 8;
// A point of the background (no control there).
constexpr int kBackX = 150, kBackY = 135;

class WindowsTest : public E2eSuite<> {
  protected:
    // Drags the main window by its background by (dx, dy) with the pointer.
    void DragBy(Player& p, int dx, int dy) {
        const Rect g = X().Geometry(p.MainWindow());
        int x = g.x + kBackX, y = g.y + kBackY;
        X().MoveTo(x, y);
        X().Xdotool("mousedown 1");
        Sleep(150);
        for (int step = 1; step <= 5; ++step) {
            X().MoveTo(x + dx * step / 5, y + dy * step / 5);
            Sleep(60);
        }
        X().Xdotool("mouseup 1");
        Sleep(200);
    }
};

TEST_F(WindowsTest, FirstStartPlacesBothWindowsAndFadesInTo230) {
    Player p(X());
    ASSERT_TRUE(p.Start());
    const std::string main = p.WaitForMainWindow();
    ASSERT_FALSE(main.empty()) << p.Stderr();
    const Rect g = X().Geometry(main);
    EXPECT_EQ(g.x, 200);
    EXPECT_EQ(g.y, 200);
    const std::string list = p.PlaylistWindow();
    ASSERT_FALSE(list.empty());
    const Rect l = X().Geometry(list);
    EXPECT_EQ(l.x, 200);
    EXPECT_EQ(l.y, 396);
    EXPECT_TRUE(X().IsViewable(list));
    // The fade-in ends at 230 of 255 on both windows (no compositor: the property is set
    // all the same).
    EXPECT_TRUE(
        WaitUntil([&] { return X().Opacity(main) == 230 && X().Opacity(list) == 230; }, 5000))
        << X().Opacity(main) << " " << X().Opacity(list);
    Sleep(300);
    EXPECT_EQ(X().Opacity(main), 230);

    // Enter plays (nothing here) and Escape does nothing: neither closes the window.
    p.Key("Return Escape KP_Enter");
    Sleep(500);
    EXPECT_TRUE(p.Running());
    EXPECT_TRUE(X().IsViewable(main));
}

TEST_F(WindowsTest, DraggedThenClosedWritesTheFourLinesAndEnds) {
    Player p(X());
    ASSERT_TRUE(p.Start());
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    Sleep(600); // faded in
    DragBy(p, 50, 30);
    const Rect g = X().Geometry(p.MainWindow());
    EXPECT_EQ(g.x, 250);
    EXPECT_EQ(g.y, 230);
    // The playlist window stays where it was.
    const Rect l = X().Geometry(p.PlaylistWindow());
    EXPECT_EQ(l.x, 200);
    EXPECT_EQ(l.y, 396);

    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0) << p.Stderr();
    EXPECT_EQ(p.ConfigText(), "WndPosition:250,230\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
}

TEST_F(WindowsTest, ExitWhileStillFadingInEndsAllTheSame) {
    Player p(X());
    ASSERT_TRUE(p.Start());
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0) << "the fade-in undid the fade-out";
    EXPECT_EQ(p.ConfigText(), kFirstStartConfig);
}

TEST_F(WindowsTest, PlayListZeroStartsItHiddenBelowTheMainWindow) {
    Player p(X(), "WndPosition:300,120\r\nTopMost:0\r\nPlayList:0\r\nPlayMode:2\r\n");
    ASSERT_TRUE(p.Start());
    const std::string main = p.WaitForMainWindow();
    ASSERT_FALSE(main.empty()) << p.Stderr();
    EXPECT_EQ(X().Geometry(main).x, 300);
    EXPECT_EQ(X().Geometry(main).y, 120);
    Sleep(800);
    const std::string list = p.PlaylistWindow();
    ASSERT_FALSE(list.empty());
    EXPECT_FALSE(X().IsViewable(list));

    // The LIST button fades it in at its place below the main window.
    p.Click(335 + 8, 170 + 7);
    EXPECT_TRUE(WaitUntil([&] { return X().IsViewable(list) && X().Opacity(list) == 230; }, 5000));
    EXPECT_EQ(X().Geometry(list).x, 300);
    EXPECT_EQ(X().Geometry(list).y, 316);
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0);
    EXPECT_EQ(p.ConfigText(), "WndPosition:300,120\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:2\r\n");
}

TEST_F(WindowsTest, WithoutATrayMinimiseNeverStrandsTheWindows) {
    Player p(X());
    ASSERT_TRUE(p.Start());
    const std::string main = p.WaitForMainWindow();
    ASSERT_FALSE(main.empty()) << p.Stderr();
    const std::string list = p.PlaylistWindow();
    ASSERT_TRUE(WaitUntil([&] { return X().Opacity(list) == 230; }, 5000));
    // No tray and no window manager: nothing could show a hidden window again, so the
    // main window is not hidden; the playlist window waits for it to come back.
    p.Click(kMinX, kMinY);
    Sleep(700);
    EXPECT_TRUE(X().IsViewable(main));
    EXPECT_FALSE(X().IsViewable(list));
    p.Click(kBackX, kBackY);
    EXPECT_TRUE(WaitUntil([&] { return X().IsViewable(list) && X().Opacity(list) == 230; }, 5000));
}

TEST_F(WindowsTest, ASecondInstanceEndsAtOnceWithoutAWindow) {
    Player first(X());
    ASSERT_TRUE(first.Start());
    ASSERT_FALSE(first.WaitForMainWindow().empty()) << first.Stderr();
    Player second(X());
    second.ShareRuntimeFolder(first);
    ASSERT_TRUE(second.Start({Fixture("mp3/stereo-44100-128k.mp3")}));
    EXPECT_EQ(second.WaitForExit(3000), 0);
    EXPECT_EQ(second.Stderr(), "");
    EXPECT_EQ(X().WindowsNamed("^Melodeck$").size(), 1u);
    EXPECT_EQ(second.ConfigText(), "");
    EXPECT_TRUE(first.Running());
}

TEST_F(WindowsTest, WithoutADisplayOneLineAndStatusOne) {
    const std::string program = ProgramPath();
    for (const std::string env : {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM",
                                  "env -u QT_QPA_PLATFORM DISPLAY=:4999"}) {
        SCOPED_TRACE(env);
        testsupport::TempFolder dir;
        const testsupport::CommandResult r =
            testsupport::RunCommand("cd " + dir.Path() + " && XDG_RUNTIME_DIR=" + dir.Path() + " " +
                                    env + " " + program + " 2>&1; echo status=$?");
        ASSERT_EQ(r.lines.size(), 2u) << r.out;
        EXPECT_EQ(r.lines[0].rfind("melodeck: cannot open the display", 0), 0u) << r.out;
        EXPECT_EQ(r.lines[1], "status=1");
    }
    const testsupport::CommandResult v = testsupport::RunCommand(program + " --version");
    EXPECT_EQ(v.out, "Melodeck 0.91\n");
    EXPECT_EQ(v.status, 0);
    const testsupport::CommandResult bad = testsupport::RunCommand(program + " --bogus 2>&1");
    EXPECT_EQ(bad.status, 2);
}

} // namespace
