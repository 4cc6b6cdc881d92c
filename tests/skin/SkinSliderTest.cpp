// The skin slider on the offscreen platform: the main window's seek and volume sliders as
// configured there, their pixel mapping, mouse and keys, and their pixels.
#include "SkinTestSupport.h"

#include "res/ResourceIds.h"
#include "skin/SkinSlider.h"

#include <gtest/gtest.h>
#include <memory>

using namespace skintest;

namespace {

// Both sliders are children of one board, which paints the background and logs what they post.
// Every test starts with an empty log and the seek slider at 0.
class SkinSliderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::GuiApp();
        m_board.Open(362, 186);
        // The main window's two sliders, configured as it configures them.
        Make(m_seek, IDC_SEEK);
        // The width of 280 does not last: loading the channel images brings the control to their
        // 270 pixels, on which the expected seek values are based.
        m_seek.MoveWindow(4, 152, 280, 7);
        ASSERT_TRUE(m_seek.SetChannelImages(IDB_SEEK, IDB_SEEK_ACTIVE, FALSE, 0xFF000000, 0, 0));
        m_seek.SetFocusFrame(FALSE, FALSE);
        m_seek.SetRange(0, 1000, FALSE);
        m_seek.SetPos(0);
        m_seek.SetPageSize(10);
        Make(m_volume, IDC_VOLUME);
        m_volume.MoveWindow(290, 149, 68, 13);
        ASSERT_TRUE(
            m_volume.SetChannelImages(IDB_VOLUME, IDB_VOLUME_ACTIVE, TRUE, 0xFF000000, 0, 0));
        // Leaves 68 - 2 - 2 = 64 pixels of travel, from pixel 2 to pixel 66. No range is set for
        // this slider, and the tests expect 0 to 100.
        m_volume.SetHorizontalMargins(2, 2);
        m_volume.SetFocusFrame(FALSE, FALSE);
        PumpWaitingMessages();
        // Drops whatever the configuration posted, after the pump has delivered it.
        m_board.log.clear();
    }
    // The 10 x 10 size is provisional; MoveWindow and the images replace it. A failed ASSERT here
    // leaves only this helper.
    void Make(CSkinSlider& s, UINT id) {
        ASSERT_TRUE(s.Create(nullptr, "", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_NOTIFY,
                             CRect(0, 0, 10, 10), &m_board, id));
    }
    // The sliders post their messages, so they reach the log only when the queue is pumped. The
    // log is emptied, and each call returns just what came since the last one.
    std::vector<Posted> TakeLog() {
        PumpWaitingMessages();
        auto out = m_board.log;
        m_board.log.clear();
        return out;
    }

    // Declared before the sliders, so that the parent is destroyed after its children.
    Board m_board;
    CSkinSlider m_seek, m_volume;
};

TEST_F(SkinSliderTest, ImagesSizeTheControls) {
    CRect rc;
    m_seek.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 270);
    EXPECT_EQ(rc.Height(), 7);
    m_volume.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 68);
    EXPECT_EQ(rc.Height(), 13);
    // Missing images: FALSE and no channel image.
    CSkinSlider broken;
    ASSERT_TRUE(broken.Create(nullptr, "", WS_CHILD | SS_NOTIFY, CRect(0, 0, 10, 10), &m_board, 5));
    // An unknown channel image and an unknown active image each fail, but id 0 for both is a valid
    // request for no images.
    EXPECT_FALSE(broken.SetChannelImages(9999, 0, FALSE, 0, 0, 0));
    EXPECT_FALSE(broken.SetChannelImages(IDB_SEEK, 9999, TRUE, 0xFF000000, 0, 0));
    EXPECT_TRUE(broken.SetChannelImages(0, 0, FALSE, 0, 0, 0));
}

TEST_F(SkinSliderTest, PixelMapping) {
    struct Case {
        const char* slider;
        int value, pixel; // ValueToPixel(value) == pixel
        int fromPixel;    // PixelToValue(pixel)
    };
    // Both directions round down. Seek: 4 x 270 / 1000 = 1.08 gives pixel 1, and 1 x 1000 / 270 =
    // 3.7 gives 3, so a round trip can lose a little. Volume adds its margin: 2 + 2 x 64 / 100 =
    // 3.28 gives pixel 3, and (3 - 2) x 100 / 64 = 1.56 gives 1.
    const Case cases[] = {
        {"seek", 0, 0, 0},       {"seek", 1, 0, 0},       {"seek", 4, 1, 3},
        {"seek", 500, 135, 500}, {"seek", 999, 269, 996}, {"seek", 1000, 270, 1000},
        {"volume", 0, 2, 0},     {"volume", 1, 2, 0},     {"volume", 2, 3, 1},
        {"volume", 50, 34, 50},  {"volume", 99, 65, 98},  {"volume", 100, 66, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " " + std::to_string(c.value));
        CSkinSlider& s = std::string(c.slider) == "seek" ? m_seek : m_volume;
        EXPECT_EQ(s.ValueToPixel(c.value), c.pixel);
        EXPECT_EQ(s.PixelToValue(c.pixel), c.fromPixel);
    }
}

TEST_F(SkinSliderTest, SetPosClampsToTheRange) {
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {777, 777}, {1000, 1000}, {1001, 1000}};
    for (auto [in, out] : cases) {
        m_seek.SetPos(in);
        EXPECT_EQ(m_seek.GetPos(), out) << in;
    }
    // The range is not re-applied to the position.
    m_seek.SetRange(0, 100, FALSE);
    // The position can thus lie outside the range until the next SetPos.
    EXPECT_EQ(m_seek.GetPos(), 1000);
    // SetPageSize returns the previous size, here the 10 from SetUp.
    EXPECT_EQ(m_seek.SetPageSize(7), 10);
}

TEST_F(SkinSliderTest, ClickPostsMovingBeforeReleaseAndMovedOnRelease) {
    // The press alone moves the position: 135 x 1000 / 270 = 500.
    Press(m_seek, 135, 3);
    EXPECT_EQ(m_seek.GetPos(), 500);
    EXPECT_EQ(TakeLog(), (std::vector<Posted>{{WM_SLIDER_MOVING, IDC_SEEK, 500}}));
    Drag(m_seek, 135, 5); // same pixel: nothing
    EXPECT_TRUE(TakeLog().empty());
    // One pixel further is 136 x 1000 / 270 = 503.7, rounded down to 503.
    Drag(m_seek, 136, 5);
    EXPECT_EQ(TakeLog(), (std::vector<Posted>{{WM_SLIDER_MOVING, IDC_SEEK, 503}}));
    Release(m_seek, 136, 5);
    EXPECT_EQ(TakeLog(), (std::vector<Posted>{{WM_SLIDER_MOVED, IDC_SEEK, 503}}));
    // Moving without the button down does nothing.
    Mouse(m_seek, QEvent::MouseMove, 200, 3, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(m_seek.GetPos(), 503);

    // A click on the current position's pixel posts no WM_SLIDER_MOVING: 503 is drawn at
    // pixel 135 (503 / 1000 x 270 = 135.8).
    ASSERT_EQ(m_seek.ValueToPixel(503), 135);
    // Pixel 135 by itself stands for 500. The position stays at 503 because a press on the pixel
    // already shown changes nothing; only the release is reported.
    Press(m_seek, 135, 3);
    Release(m_seek, 135, 3);
    EXPECT_EQ(TakeLog(), (std::vector<Posted>{{WM_SLIDER_MOVED, IDC_SEEK, 503}}));
}

TEST_F(SkinSliderTest, DraggingPastTheEndsStopsAtTheMargins) {
    // Pixel 30 is 28 pixels into the travel: 28 x 100 / 64 = 43.75, so 43 is the first value
    // posted.
    Press(m_volume, 30, 6);
    Drag(m_volume, -40, 6);
    EXPECT_EQ(m_volume.GetPos(), 0);
    Drag(m_volume, 1, 6); // still left of the margin: same pixel, nothing posted
    Drag(m_volume, 500, 6);
    EXPECT_EQ(m_volume.GetPos(), 100);
    Release(m_volume, 500, 6);
    // The log is read once at the end, so it checks the order of the whole drag and that the move
    // to pixel 1 added no entry.
    EXPECT_EQ(TakeLog(), (std::vector<Posted>{{WM_SLIDER_MOVING, IDC_VOLUME, 43},
                                              {WM_SLIDER_MOVING, IDC_VOLUME, 0},
                                              {WM_SLIDER_MOVING, IDC_VOLUME, 100},
                                              {WM_SLIDER_MOVED, IDC_VOLUME, 100}}));
}

TEST_F(SkinSliderTest, KeysMoveAndPostMoved) {
    // 27 x 1000 / 270 = 100, a start with room in both directions.
    Press(m_seek, 27, 3); // the click gives it the focus
    Release(m_seek, 27, 3);
    ASSERT_EQ(m_seek.GetPos(), 100);
    TakeLog();
    struct Case {
        int key, pos;
    };
    // The order matters, as each key starts from the position the previous one left. Page keys
    // move by the 10 set in SetUp.
    const Case cases[] = {
        {Qt::Key_Right, 101},    {Qt::Key_Down, 102},   {Qt::Key_Left, 101}, {Qt::Key_Up, 100},
        {Qt::Key_PageDown, 110}, {Qt::Key_PageUp, 100}, {Qt::Key_End, 1000}, {Qt::Key_Right, 1000},
        {Qt::Key_Home, 0},       {Qt::Key_Home, 0},     {Qt::Key_Left, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Key(m_seek, c.key);
        EXPECT_EQ(m_seek.GetPos(), c.pos);
        // A key posts WM_SLIDER_MOVED even when the position cannot change, as with Right at 1000
        // or the second Home.
        EXPECT_EQ(TakeLog(), (std::vector<Posted>{{WM_SLIDER_MOVED, IDC_SEEK, LPARAM(c.pos)}}));
    }
    Key(m_seek, Qt::Key_A);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(SkinSliderTest, SeekShowsActiveLeftOfThePositionAndChannelRight) {
    HBITMAP channel = LoadBitmapResource(IDB_SEEK), active = LoadBitmapResource(IDB_SEEK_ACTIVE);
    ASSERT_TRUE(channel && active);
    // Starts full, then goes to empty and to the middle, so the channel image has to be restored
    // where the active one was drawn before.
    for (int pos : {1000, 0, 500}) {
        SCOPED_TRACE(pos);
        m_seek.SetPos(pos);
        const QImage shot = Shot(m_seek);
        const int px = m_seek.ValueToPixel(pos);
        int wrong = 0;
        // Columns left of the position's pixel come from the active image: at 500 these are
        // columns 0 to 134. Mismatches are counted, so a wrong picture gives one failure instead
        // of up to 1890.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 270; ++x)
                wrong += ShownPixel(shot, x, y) != BitmapPixel(x < px ? active : channel, x, y);
        EXPECT_EQ(wrong, 0);
    }
    // The two images differ, so the check above sees where the look changes.
    EXPECT_NE(BitmapPixel(channel, 100, 3), BitmapPixel(active, 100, 3));
    DeleteObject(channel);
    DeleteObject(active);
}

TEST_F(SkinSliderTest, VolumeKeepsTheBackgroundUnderItsBlackPixels) {
    HBITMAP channel = LoadBitmapResource(IDB_VOLUME),
            active = LoadBitmapResource(IDB_VOLUME_ACTIVE);
    ASSERT_TRUE(channel && active);
    // Returns to 50 at the end, so that background covered or uncovered by the other positions has
    // to come back correctly.
    for (int pos : {50, 100, 0, 50}) {
        SCOPED_TRACE(pos);
        m_volume.SetPos(pos);
        const QImage shot = Shot(m_volume);
        const int px = m_volume.ValueToPixel(pos);
        int wrong = 0, kept = 0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 68; ++x) {
                // Even at 100 the position's pixel is 66, so the last two columns still come from
                // the channel image.
                const COLORREF image = BitmapPixel(x < px ? active : channel, x, y);
                // Black pixels are transparent. The slider sits at (290, 149) on the board, hence
                // the offset into its pattern.
                const COLORREF want = image == 0 ? BoardColour(290 + x, 149 + y) : image;
                kept += image == 0;
                wrong += ShownPixel(shot, x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
        // More than 221 of the 884 pixels must be transparent, or the background would hardly be
        // tested.
        EXPECT_GT(kept, 68 * 13 / 4);
    }
    DeleteObject(channel);
    DeleteObject(active);
}

} // namespace
