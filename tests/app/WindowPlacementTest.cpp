// Where the main window goes at start: left where config.cfg put it while its title strip
// can be grabbed on some screen, otherwise moved onto the nearest screen.
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

CRect Window(int x, int y) {
    return CRect(x, y, x + 362, y + 186);
}

TEST(WindowPlacementTest, OffScreenPositionsMoveOntoTheNearestScreen) {
    // One 1280 x 1024 screen with a 30-pixel panel at the top; a second 1920 x 1080 one to
    // its right.
    const ScreenAreas left{CRect(0, 0, 1280, 1024), CRect(0, 30, 1280, 1024)};
    const ScreenAreas right{CRect(1280, 0, 3200, 1080), CRect(1280, 0, 3200, 1080)};
    struct Case {
        const char* name;
        std::vector<ScreenAreas> screens;
        CRect asked, placed;
    };
    const Case cases[] = {
        {"on screen: left alone", {left}, Window(200, 200), Window(200, 200)},
        {"partly off, the title grabbable: left alone", {left}, Window(-300, -5), Window(-300, -5)},
        {"title under the left edge but for a sliver", {left}, Window(-340, 100), Window(0, 100)},
        {"title above the screen", {left}, Window(100, -20), Window(100, 30)},
        {"far up and left", {left}, Window(-5000, -5000), Window(0, 30)},
        {"past the bottom right (a monitor unplugged)",
         {left},
         Window(5000, 4000),
         Window(1280 - 362, 1024 - 186)},
        {"below the left screen only", {left, right}, Window(300, 1500), Window(300, 1024 - 186)},
        {"right of both: onto the right one",
         {left, right},
         Window(4000, 500),
         Window(3200 - 362, 500)},
        {"on the second screen: left alone", {left, right}, Window(2000, 900), Window(2000, 900)},
        {"no screen known: left alone", {}, Window(-5000, -5000), Window(-5000, -5000)},
        {"a screen smaller than the window: its corner",
         {{CRect(0, 0, 300, 100), CRect(0, 0, 300, 100)}},
         Window(900, 900),
         Window(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CRect got = placement::OntoScreens(c.asked, c.screens);
        EXPECT_EQ(got.left, c.placed.left);
        EXPECT_EQ(got.top, c.placed.top);
        EXPECT_EQ(got.Width(), 362);
        EXPECT_EQ(got.Height(), 186);
    }
}

} // namespace
