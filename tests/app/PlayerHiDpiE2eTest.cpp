// The real program under Xvfb at device pixel ratios 1 and 2 (QT_SCALE_FACTOR): at 2 the
// skin is the 1x picture with every pixel doubled exactly, the text is drawn at the screen's
// resolution, clicks at the controls' logical points hit them, and config.cfg holds the same
// logical position.
#include "E2eSuite.h"

#include <QImage>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

using namespace e2e;

namespace {

constexpr const char* kConfig = "WndPosition:10,10\r\nTopMost:0\r\nPlayList:1\r\nPlayMode:1\r\n";
// Client points of the main window's controls.
constexpr int kCloseX = 315 + 21, kCloseY = 3 + 8;
constexpr int kListX = 335 + 8, kListY = 170 + 7;
constexpr int kMenuX = 3 + 14, kMenuY = 3 + 8;
// The text of the main window (logical pixels): the time, and the buttons, which draw their
// captions over their images.
const Rect kTime{8, 113, 90, 34};
const std::vector<Rect> kMainText = {kTime,
                                     {3, 3, 28, 17},
                                     {261, 3, 28, 17},
                                     {289, 3, 28, 17},
                                     {315, 3, 43, 17},
                                     {137, 164, 16, 16},
                                     {161, 164, 16, 16},
                                     {184, 164, 16, 16},
                                     {211, 164, 16, 16},
                                     {335, 170, 16, 14}};
// The rows of the playlist window, as far as they fit on the 768-pixel screen at ratio 2.
const Rect kRows{1, 23, 360, 140};

struct Outcome {
    QImage main, list, menu; // at the player's ratio
    std::string config;
    bool listToggled = false;
    int exitCode = -1;
};

bool Inside(const std::vector<Rect>& areas, int x, int y) {
    for (const Rect& r : areas)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
            return true;
    return false;
}

// The 2 x 2 squares of logical rectangle `r` that are not one colour.
int MixedSquares(const QImage& image, const Rect& r) {
    int mixed = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const QRgb c = image.pixel(2 * x, 2 * y);
            if (image.pixel(2 * x + 1, 2 * y) != c || image.pixel(2 * x, 2 * y + 1) != c ||
                image.pixel(2 * x + 1, 2 * y + 1) != c)
                ++mixed;
        }
    return mixed;
}

// Logical pixels outside the areas `skip` whose 2 x 2 square in `at2` is not the 1x pixel.
int SkinDifferences(const QImage& at1, const QImage& at2, const std::vector<Rect>& skip) {
    int diff = 0;
    for (int y = 0; y < at1.height(); ++y)
        for (int x = 0; x < at1.width(); ++x) {
            if (Inside(skip, x, y))
                continue;
            const QRgb c = at1.pixel(x, y);
            for (int d = 0; d < 4; ++d)
                if (at2.pixel(2 * x + d % 2, 2 * y + d / 2) != c) {
                    ++diff;
                    break;
                }
        }
    return diff;
}

class HiDpiTest : public E2eSuite<> {
  protected:
    // What `window` shows once it has stopped changing (the fade-in over, the pointer away).
    QImage Settled(const std::string& window, int height) {
        QImage last;
        WaitUntil(
            [&] {
                Rect g = X().Geometry(window);
                g.h = std::min(g.h, height);
                const QImage now = X().Screenshot(g);
                const bool same = !now.isNull() && now == last;
                last = now;
                return same;
            },
            5000);
        return last;
    }

    Outcome RunAt(int ratio) {
        Outcome r;
        Player p(X(), kConfig);
        p.UseScale(ratio);
        // Three rows of titles in the list window.
        const std::string list = p.Folder() + "/three.m3u";
        std::ofstream(list) << "#EXTM3U\n"
                            << Fixture("mp3/crc-44100.mp3") << "\n"
                            << Fixture("mp3/mono-44100-64k.mp3") << "\n"
                            << Fixture("mp3/mono-22050-32k-mpeg2.mp3") << "\n";
        if (!p.Start({list}))
            return r;
        const std::string main = p.WaitForMainWindow();
        EXPECT_FALSE(main.empty()) << p.Stderr();
        if (main.empty())
            return r;
        const std::string playlist = p.PlaylistWindow();
        EXPECT_TRUE(WaitUntil([&] { return X().IsViewable(playlist); }, 5000));
        X().MoveTo(1000, 760); // no control is hot
        r.main = Settled(main, 186 * ratio);
        r.list = Settled(playlist, (kRows.y + kRows.h) * ratio);
        // The menu button at its logical point opens the main menu.
        p.Click(kMenuX, kMenuY);
        if (WaitUntil([&] { return Popups(X(), p.Pid()).size() == 1; }, 5000)) {
            Sleep(300);
            r.menu = X().Screenshot(Popups(X(), p.Pid()).front());
        }
        X().Xdotool("key Escape");
        WaitUntil([&] { return Popups(X(), p.Pid()).empty(); }, 3000);
        // The list button at its logical point hides the playlist window.
        p.Click(kListX, kListY);
        r.listToggled = WaitUntil([&] { return !X().IsViewable(playlist); }, 5000);
        p.Click(kCloseX, kCloseY);
        r.exitCode = p.WaitForExit(5000);
        r.config = p.ConfigText();
        return r;
    }
};

TEST_F(HiDpiTest, AtRatioTwoTheSkinIsDoubledExactlyTheTextIsSharpAndClicksStayLogical) {
    const Outcome one = RunAt(1);
    const Outcome two = RunAt(2);
    ASSERT_EQ(one.main.size(), QSize(362, 186));
    ASSERT_EQ(two.main.size(), QSize(724, 372));
    ASSERT_EQ(one.list.size(), QSize(362, kRows.y + kRows.h));
    ASSERT_EQ(two.list.size(), QSize(724, 2 * (kRows.y + kRows.h)));

    // Skin: every pixel a 2 x 2 square of the 1x colour, outside the text.
    EXPECT_EQ(SkinDifferences(one.main, two.main, kMainText), 0);
    EXPECT_EQ(SkinDifferences(one.list, two.list, {kRows}), 0);

    // Text: the 1x text doubled would have no mixed square at all; the real one has many.
    EXPECT_GT(MixedSquares(two.main, kTime), 20) << "the time text";
    EXPECT_GT(MixedSquares(two.list, kRows), 100) << "the rows' titles";
    ASSERT_FALSE(one.menu.isNull()) << "the menu opened at 1";
    ASSERT_FALSE(two.menu.isNull()) << "the menu opened at 2";
    EXPECT_EQ(two.menu.size(), one.menu.size() * 2);
    EXPECT_GT(MixedSquares(two.menu, {0, 0, two.menu.width() / 2, two.menu.height() / 2}), 100)
        << "the menu's text";

    // Clicks at logical points hit the same controls; the same logical position is kept.
    EXPECT_TRUE(one.listToggled);
    EXPECT_TRUE(two.listToggled);
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(two.exitCode, 0);
    EXPECT_EQ(one.config, "WndPosition:10,10\r\nTopMost:0\r\nPlayList:0\r\nPlayMode:1\r\n");
    EXPECT_EQ(two.config, one.config);
}

} // namespace
