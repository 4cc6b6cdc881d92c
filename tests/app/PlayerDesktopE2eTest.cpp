// The real program on a desktop: a system tray (trayer) that hides and shows both windows,
// menu 157 with its marks from the MENU button and the tray, the About windows and their
// link, a second start showing a hidden player; under a window manager (openbox): dragging,
// Alt+F4 on each window, the playlist window owned by the main window, and dialogs above
// an always-on-top main window.
#include "E2eSuite.h"

#include "TempFolder.h"

#include <QColor>
#include <cstdio>
#include <gtest/gtest.h>

using namespace e2e;

namespace {

constexpr int kMinX = 261 + 14, kMinY = 3 + 8;
constexpr int kMenuX = 3 + 14, kMenuY = 3 + 8;
constexpr int kCloseX = 315 + 21, kCloseY = 3 + 8;

class DesktopTest : public E2eSuite</*tray*/ true> {
  protected:
    void ClickTray(int button = 1) {
        // Two clicks within the double-click time are a double click, which does nothing.
        Sleep(600);
        const Rect t = X().TrayArea();
        X().MoveTo(t.x + 12, t.y + 12);
        X().Xdotool("click " + std::to_string(button));
    }

    std::vector<Rect> Popups(Player& p) { return e2e::Popups(X(), p.Pid()); }
    template <class Open> std::vector<double> SubmenuMarks(Player& p, Open open, const char* key) {
        return e2e::SubmenuMarks(X(), p, open, key);
    }
};

TEST_F(DesktopTest, TrayLeftClickHidesAndShowsBothWindows) {
    Player p(X());
    ASSERT_TRUE(p.Start());
    const std::string main = p.WaitForMainWindow();
    ASSERT_FALSE(main.empty()) << p.Stderr();
    const std::string list = p.PlaylistWindow();
    ASSERT_TRUE(WaitUntil([&] { return X().Opacity(list) == 230; }, 5000));

    ClickTray();
    EXPECT_TRUE(WaitUntil([&] { return !X().IsViewable(main) && !X().IsViewable(list); }, 5000));
    ClickTray();
    EXPECT_TRUE(WaitUntil([&] { return X().IsViewable(main) && X().IsViewable(list); }, 5000));

    // MIN hides to the tray; the tray brings back both, the playlist window at 230 even
    // after it had faded out (toggled off) before.
    p.Click(335 + 8, 170 + 7); // LIST: fades the playlist out
    ASSERT_TRUE(WaitUntil([&] { return !X().IsViewable(list); }, 5000));
    p.Click(kMinX, kMinY);
    EXPECT_TRUE(WaitUntil([&] { return !X().IsViewable(main); }, 5000));
    ClickTray();
    EXPECT_TRUE(WaitUntil([&] { return X().IsViewable(main) && X().IsViewable(list); }, 5000));
    EXPECT_EQ(X().Opacity(list), 230);
    EXPECT_EQ(X().Opacity(main), 230);
}

TEST_F(DesktopTest, MenuMarksFromTheButtonAndTheTray) {
    Player p(X(), "WndPosition:200,200\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
    ASSERT_TRUE(p.Start());
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    Sleep(700);
    auto button = [&] { p.Click(kMenuX, kMenuY); };
    auto tray = [&] { ClickTray(3); };

    // 播放模式(&M): sequential, the middle one of three, is marked.
    std::vector<double> modes = SubmenuMarks(p, button, "m");
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_GT(modes[0], 0.33);
    EXPECT_LT(modes[0], 0.67);
    // 查看(&V): the playlist is shown, not on top: one mark, on the playlist item.
    std::vector<double> view = SubmenuMarks(p, button, "v");
    ASSERT_EQ(view.size(), 1u);
    EXPECT_LT(view[0], 0.5);

    // Random through the menu, always on top through the menu.
    button();
    ASSERT_TRUE(WaitUntil([&] { return Popups(p).size() == 1; }, 5000));
    X().Xdotool("key m r");
    ASSERT_TRUE(WaitUntil([&] { return Popups(p).empty(); }, 5000));
    button();
    ASSERT_TRUE(WaitUntil([&] { return Popups(p).size() == 1; }, 5000));
    X().Xdotool("key v t");
    ASSERT_TRUE(WaitUntil([&] { return Popups(p).empty(); }, 5000));

    modes = SubmenuMarks(p, button, "m");
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_GT(modes[0], 0.67);
    view = SubmenuMarks(p, button, "v");
    EXPECT_EQ(view.size(), 2u);
    // From the tray the same marks, but none on the playlist item.
    modes = SubmenuMarks(p, tray, "m");
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_GT(modes[0], 0.67);
    view = SubmenuMarks(p, tray, "v");
    ASSERT_EQ(view.size(), 1u);
    EXPECT_GT(view[0], 0.5);

    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0);
    EXPECT_EQ(p.ConfigText(), "WndPosition:200,200\r\nTopMost:1\r\nPlayList:1\r\nPlayMode:2\r\n");
}

TEST_F(DesktopTest, ThreeAboutWindowsAndTheirMailLink) {
    // A mail program that writes down what it was asked to open.
    testsupport::TempFolder bin;
    testsupport::WriteFile(bin / "xdg-open",
                           "#!/bin/sh\necho \"$@\" >> " + bin.Path() + "/opened\n");
    chmod((bin / "xdg-open").c_str(), 0755);
    setenv("PATH", (bin.Path() + ":" + std::getenv("PATH")).c_str(), 1);

    Player p(X());
    ASSERT_TRUE(p.Start());
    ASSERT_FALSE(p.WaitForMainWindow().empty()) << p.Stderr();
    Sleep(700);
    for (int i = 1; i <= 3; ++i) {
        p.Click(kMenuX, kMenuY);
        ASSERT_TRUE(WaitUntil([&] { return Popups(p).size() == 1; }, 5000));
        X().Xdotool("key a");
        EXPECT_TRUE(WaitUntil([&] { return X().WindowsNamed("^关于$").size() == size_t(i); }, 5000))
            << i;
    }
    const std::vector<std::string> about = X().WindowsNamed("^关于$");
    ASSERT_EQ(about.size(), 3u);
    const Rect a = X().Geometry(about.back());
    // The contact line: blue, red under the pointer, blue again once it has left.
    const Rect label{a.x + 49, a.y + 94, 187, 13};
    // Pixels of the text in the label's colour (anti-aliased edges count when the colour
    // stands out clearly against the grey dialog).
    enum Hue { kBlue, kRed };
    auto count = [&](Hue hue) {
        const QImage img = X().Screenshot(label);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c(img.pixel(x, y));
                const int main = hue == kBlue ? c.blue() : c.red();
                const int other1 = hue == kBlue ? c.red() : c.blue();
                n += main > other1 + 60 && main > c.green() + 60;
            }
        return n;
    };
    const Hue blue = kBlue, red = kRed;
    EXPECT_GT(count(blue), 20);
    EXPECT_EQ(count(red), 0);
    X().MoveTo(label.x + 20, label.y + 6);
    X().MoveTo(label.x + 22, label.y + 6);
    EXPECT_TRUE(WaitUntil([&] { return count(red) > 20; }, 3000));
    X().MoveTo(a.x + 5, a.y + 5);
    EXPECT_TRUE(WaitUntil([&] { return count(blue) > 20 && count(red) == 0; }, 3000));

    X().MoveTo(label.x + 20, label.y + 6);
    X().Xdotool("click 1");
    EXPECT_TRUE(WaitUntil(
        [&] { return testsupport::ReadFile(bin / "opened") == "mailto:mdk@example.com\n"; }, 5000))
        << testsupport::ReadFile(bin / "opened");
    EXPECT_TRUE(p.Running());
}

TEST_F(DesktopTest, ASecondStartWithoutFilesShowsTheHiddenPlayer) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok());
    Player p(X());
    p.UseSessionBus(bus);
    ASSERT_TRUE(p.Start());
    const std::string main = p.WaitForMainWindow();
    ASSERT_FALSE(main.empty()) << p.Stderr();
    ASSERT_TRUE(WaitUntil(
        [&] { return bus.Run("playerctl -l").find("melodeck") != std::string::npos; }, 10000));
    const std::string list = p.PlaylistWindow();
    ASSERT_TRUE(WaitUntil([&] { return X().Opacity(list) == 230; }, 5000));
    p.Click(kMinX, kMinY); // hidden in the tray
    ASSERT_TRUE(WaitUntil([&] { return !X().IsViewable(main) && !X().IsViewable(list); }, 5000));

    // Without a bus the second start ends silently and the player stays hidden.
    Player silent(X());
    silent.ShareRuntimeFolder(p);
    ASSERT_TRUE(silent.Start());
    EXPECT_EQ(silent.WaitForExit(5000), 0);
    Sleep(300);
    EXPECT_FALSE(X().IsViewable(main));

    // On the player's bus it shows both windows, as the tray icon does, and ends with 0.
    Player second(X());
    second.ShareRuntimeFolder(p);
    second.UseSessionBus(bus);
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(second.WaitForExit(5000), 0);
    EXPECT_EQ(second.Stderr(), "");
    EXPECT_TRUE(WaitUntil([&] { return X().IsViewable(main) && X().IsViewable(list); }, 5000));
    EXPECT_EQ(X().Opacity(main), 230);
    EXPECT_EQ(X().WindowsNamed("^Melodeck$").size(), 1u);
    EXPECT_TRUE(p.Running());
}

class WindowManagerTest : public E2eSuite</*tray*/ false, /*sound*/ false, /*wm*/ true> {
  protected:
    // The window id as xprop prints it.
    static std::string Hex(const std::string& id) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%lx", std::stoul(id));
        return buf;
    }
    // Top-level windows bottom to top, as the window manager stacks them.
    std::vector<std::string> Stacking() {
        std::vector<std::string> ids;
        const std::string out = X().Run("xprop -root _NET_CLIENT_LIST_STACKING");
        for (size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2))
            ids.push_back(out.substr(at, out.find_first_of(", \n", at) - at));
        return ids;
    }
    // Gives `window` the focus, as a click on it would; false when it does not take it.
    bool Activate(const std::string& window) {
        return WaitUntil(
            [&] {
                X().Xdotool("windowactivate --sync " + window);
                return X().Run("xdotool getactivewindow") == window + "\n";
            },
            5000);
    }
    int StackIndex(const std::string& id) {
        const std::vector<std::string> s = Stacking();
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == Hex(id))
                return int(i);
        return -1;
    }
};

TEST_F(WindowManagerTest, AltF4OnEachWindowDoesWhatItsCloseButtonDoes) {
    Player p(X(), "WndPosition:200,100\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n");
    ASSERT_TRUE(p.Start());
    const std::string main = p.WaitForMainWindow();
    ASSERT_FALSE(main.empty()) << p.Stderr();
    const std::string list = p.PlaylistWindow();
    ASSERT_TRUE(WaitUntil([&] { return X().Opacity(list) == 230; }, 5000));

    Sleep(300); // the fade has ended

    // The playlist window fades out and hides; the player runs on.
    ASSERT_TRUE(Activate(list));
    X().Xdotool("key alt+F4");
    EXPECT_TRUE(WaitUntil([&] { return !X().IsViewable(list); }, 5000));
    EXPECT_TRUE(p.Running());
    EXPECT_TRUE(X().IsViewable(main));

    // The main window: config.cfg written, faded out, ended.
    ASSERT_TRUE(Activate(main));
    X().Xdotool("key alt+F4");
    EXPECT_EQ(p.WaitForExit(5000), 0) << p.Stderr();
    EXPECT_EQ(p.ConfigText(), "WndPosition:200,100\r\nTopMost:0\r\nPlayList:0\r\nPlayMode:1\r\n");
}

TEST_F(WindowManagerTest, ThePlaylistWindowIsOwnedByTheMainWindow) {
    Player p(X());
    ASSERT_TRUE(p.Start());
    const std::string main = p.WaitForMainWindow();
    ASSERT_FALSE(main.empty()) << p.Stderr();
    const std::string list = p.PlaylistWindow();
    ASSERT_FALSE(list.empty());
    EXPECT_NE(X().Run("xprop -id " + list + " WM_TRANSIENT_FOR").find(Hex(main)),
              std::string::npos);
    // No taskbar entry of its own: a utility window of its owner.
    EXPECT_NE(
        X().Run("xprop -id " + list + " _NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_UTILITY"),
        std::string::npos);
    EXPECT_EQ(X().Run("xprop -id " + main + " WM_TRANSIENT_FOR").find("window id"),
              std::string::npos);
}

TEST_F(WindowManagerTest, DialogsOpenAboveTheAlwaysOnTopMainWindow) {
    testsupport::TempFolder dir;
    testsupport::WriteFile(dir / "bad.m3u", "not a list\n");
    Player p(X(), "WndPosition:200,100\r\nTopMost:1\r\nPlayList:1\r\nPlayMode:1\r\n");
    ASSERT_TRUE(p.Start());
    const std::string main = p.WaitForMainWindow();
    ASSERT_FALSE(main.empty()) << p.Stderr();
    const std::string list = p.PlaylistWindow();
    ASSERT_TRUE(WaitUntil([&] { return X().Opacity(list) == 230; }, 5000));

    // Open M3U from the list's context menu.
    const Rect l = X().Geometry(list);
    X().MoveTo(l.x + 100, l.y + 200);
    X().Xdotool("click 3");
    ASSERT_TRUE(WaitUntil([&] { return Popups(X(), p.Pid()).size() == 1; }, 5000));
    X().Xdotool("key l o");
    std::string dialog;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::string> d = X().WindowsNamed("^打开$");
            dialog = d.empty() ? "" : d.front();
            return !dialog.empty();
        },
        5000));
    Sleep(300);
    EXPECT_GT(StackIndex(dialog), StackIndex(main))
        << X().Run("xprop -root _NET_CLIENT_LIST_STACKING");
    const Rect d = X().Geometry(dialog);
    EXPECT_GE(d.x, 0);
    EXPECT_GE(d.y, 0);
    EXPECT_LE(d.x + d.w, 1024);
    EXPECT_LE(d.y + d.h, 768);

    // A list that does not read: the message box, above the main window too.
    X().Xdotool("windowactivate --sync " + dialog);
    X().Xdotool("type --delay 20 '" + (dir / "bad.m3u") + "'");
    X().Xdotool("key Return");
    std::string box;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const std::string& id : X().WindowsNamed("^Melodeck$"))
                if (id != main)
                    box = id;
            return !box.empty();
        },
        5000));
    Sleep(300);
    EXPECT_GT(StackIndex(box), StackIndex(main))
        << X().Run("xprop -root _NET_CLIENT_LIST_STACKING");
    X().Xdotool("windowactivate --sync " + box);
    X().Xdotool("key Return");
    EXPECT_TRUE(WaitUntil([&] { return X().WindowsNamed("^Melodeck$").size() == 1; }, 5000));
    EXPECT_TRUE(p.Running());
}

TEST(WindowManagerDragTest, DraggedByTheBackgroundUnderAWindowManager) {
    Display x(Display::Options{false, true});
    ASSERT_TRUE(x.Ok()) << "Xvfb or openbox did not start";
    Player p(x);
    ASSERT_TRUE(p.Start());
    const std::string main = p.WaitForMainWindow();
    ASSERT_FALSE(main.empty()) << p.Stderr();
    Sleep(800);
    const Rect before = x.Geometry(main);
    const Rect list = x.Geometry(p.PlaylistWindow());
    const int sx = before.x + 150, sy = before.y + 135;
    x.MoveTo(sx, sy);
    x.Xdotool("mousedown 1");
    Sleep(200);
    for (int step = 1; step <= 6; ++step) {
        x.MoveTo(sx + 10 * step, sy + 8 * step);
        Sleep(80);
    }
    x.Xdotool("mouseup 1");
    EXPECT_TRUE(WaitUntil(
        [&] {
            const Rect g = x.Geometry(main);
            return g.x == before.x + 60 && g.y == before.y + 48;
        },
        3000))
        << x.Geometry(main).x << "," << x.Geometry(main).y << " from " << before.x << ","
        << before.y;
    const Rect after = x.Geometry(p.PlaylistWindow());
    EXPECT_EQ(after.x, list.x);
    EXPECT_EQ(after.y, list.y);
}

} // namespace
