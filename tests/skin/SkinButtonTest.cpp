// The skin button on the offscreen platform: buttons of the main and playlist windows'
// templates, bound and configured as those windows do it, checked pixel by pixel.
#include "SkinTestSupport.h"

#include "platform/ui/Dialog.h"
#include "res/ResourceIds.h"
#include "skin/SkinButton.h"

#include <QMenu>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace skintest;

namespace {

// All three bytes are equal, so the value reads the same in either colour byte order. It is the
// transparent colour of the close button and of the playlist buttons.
constexpr COLORREF kGrey = 0xB3B3B3;

// A window of one of the two templates painted with BoardColour, recording its commands.
class SkinWindow : public CDialog {
  public:
    using Setup = std::function<void(SkinWindow&)>;
    // The window keeps plain pointers to the buttons and does not own them, so they must outlive
    // it. The setup callback is only stored here; it runs in OnInitDialog, once there are controls
    // to configure.
    SkinWindow(UINT templateId, std::vector<std::pair<int, CSkinButton*>> buttons, Setup setup)
        : CDialog(templateId), m_buttons(std::move(buttons)), m_setup(std::move(setup)) {}
    std::vector<UINT> commands;
    int shift = 0; // moves the background pattern

  protected:
    // Binds each button object to the template control with the paired id. Until this has run, a
    // button has no window to move, size or load images for.
    void DoDataExchange() override {
        for (auto& [id, button] : m_buttons)
            DDX_Control(id, *button);
    }
    BOOL OnInitDialog() override {
        // The base call has to come first, because it triggers DoDataExchange and m_setup works on
        // bound buttons.
        CDialog::OnInitDialog();
        // Sets the client area the button coordinates rely on: 362 x 186 for the player, 362 x 362
        // for the playlist, whose buttons sit at y = 343.
        MoveWindow(0, 0, 362, GetTemplateId() == IDD_PLAYER ? 186 : 362);
        m_setup(*this);
        return TRUE;
    }
    void OnPaint() override { PaintBoard(*this, shift); }
    // Button clicks and chosen menu entries both arrive here and are stored by id in order of
    // arrival, so a test can compare the whole sequence. TRUE marks the command as handled.
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }

  private:
    std::vector<std::pair<int, CSkinButton*>> m_buttons;
    Setup m_setup;
};

// The owner's configuration sequence.
void Configure(CSkinButton& b, int x, int y, UINT hot, COLORREF hotColour, UINT normal,
               COLORREF normalColour, BOOL repaint) {
    // The current size is read only so that the move leaves it alone; the final size is set by
    // SizeToImage, which needs the images loaded first.
    CRect rc;
    b.GetClientRect(&rc);
    b.MoveWindow(x, y, rc.Width(), rc.Height());
    EXPECT_EQ(b.LoadImages(hot, hotColour, normal, normalColour), 0);
    b.SizeToImage();
    b.SetBorder(FALSE, FALSE);
    // Comes last, when the button has its final place and size, since the background it shows
    // depends on where it lies in the parent.
    b.UseParentBackground(repaint);
}

// The box the caption is drawn in: measured and centred in `start`.
CRect CentredCaption(CSkinButton& b, const std::string& text, CRect start) {
    CClientDC dc(&b);
    CRect box = start;
    // DT_CALCRECT draws nothing; it changes the box to the size of the text, keeping its top left
    // corner. The offset then centres it: a text 30 wide in a start box 16 wide moves by (16 - 30)
    // / 2 = -7.
    dc.DrawText(text, &box, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    box.OffsetRect((start.Width() - box.Width()) / 2, (start.Height() - box.Height()) / 2);
    return box;
}
// With an image as wide as the button the caption is centred on its right edge (x = w).
CRect CaptionBox(CSkinButton& b, const std::string& text, int w, int h, int shift) {
    // The start box has no width, so the text is centred on a vertical line. With w = 16 and a
    // text 30 wide the box runs from 1 to 31, and only its part left of 16 lies on the button. A
    // shift of 1 gives the place of the caption while pressed.
    return CentredCaption(b, text, CRect(w + shift, shift, w + shift, h + shift));
}

class SkinButtonTest : public ::testing::Test {
  protected:
    // Qt needs its application object before the first widget is made.
    void SetUp() override { testsupport::GuiApp(); }

    // The setup callback captures the fixture's buttons, so the window may be opened once per
    // test. An ASSERT in here leaves only this helper, not the test that called it.
    void OpenPlayer() {
        m_player = std::make_unique<SkinWindow>(
            IDD_PLAYER,
            std::vector<std::pair<int, CSkinButton*>>{
                {IDC_CLOSE, &m_close}, {IDC_PLAY, &m_play}, {int(ID_SHOW_PLAYLIST), &m_list}},
            [this](SkinWindow&) {
                Configure(m_close, 315, 3, IDB_CLOSE_HOT, kGrey, IDB_CLOSE, kGrey, FALSE);
                // The two images have different transparent colours: black for the hot one, white
                // for the normal one.
                Configure(m_play, 161, 164, IDB_PLAY_HOT, 0x000000, IDB_PLAY, 0xFFFFFF, TRUE);
                Configure(m_list, 335, 170, IDB_LIST_HOT, 0xFFFFFF, IDB_LIST, 0xFFFFFF, TRUE);
                m_list.SetTipText("播放列表", TRUE);
            });
        ASSERT_TRUE(m_player->Create(IDD_PLAYER));
        m_player->ShowWindow(SW_SHOW);
        // Handles the pending show and paint events, so that tests start from a window that has
        // settled.
        PumpWaitingMessages();
    }
    // Unlike the player's buttons, both of these get a menu. The window itself is passed to
    // AttachMenu and later records the chosen command.
    void OpenPlaylist() {
        m_playlist = std::make_unique<SkinWindow>(
            IDD_PLAYLIST,
            std::vector<std::pair<int, CSkinButton*>>{{IDC_ADD, &m_add}, {IDC_DEL, &m_del}},
            [this](SkinWindow& w) {
                Configure(m_add, 10, 343, IDB_ADD_HOT, kGrey, IDB_ADD, kGrey, FALSE);
                EXPECT_EQ(m_add.AttachMenu(IDR_MENU_ADD, &w, 1, 0, 16, 16, 0xFF00FF, TRUE), 0);
                Configure(m_del, 60, 343, IDB_DEL_HOT, kGrey, IDB_DEL, kGrey, FALSE);
                EXPECT_EQ(m_del.AttachMenu(IDR_MENU_DEL, &w, 1, 0, 16, 16, 0xFF00FF, TRUE), 0);
            });
        ASSERT_TRUE(m_playlist->Create(IDD_PLAYLIST));
        m_playlist->ShowWindow(SW_SHOW);
        PumpWaitingMessages();
    }
    // Sends one mouse move in button coordinates. `held` is the state of the mouse buttons during
    // the move, which decides whether hovering may begin.
    void Hover(CSkinButton& b, int x = 5, int y = 5, Qt::MouseButtons held = Qt::NoButton) {
        Mouse(b, QEvent::MouseMove, x, y, Qt::NoButton, held);
        PumpWaitingMessages();
    }
    // Moving the mouse elsewhere would not produce this event for synthetic input, so it is sent
    // directly.
    void Leave(CSkinButton& b) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(b.GetSafeHwnd(), &leave);
        PumpWaitingMessages();
    }
    // Where the button sits in its window.
    static CPoint At(CSkinButton& b) {
        CRect wr;
        b.GetWindowRect(&wr);
        // GetWindowRect gives screen coordinates, while BoardColour is asked in coordinates of the
        // parent window; the conversion makes the two comparable.
        b.GetParent()->ScreenToClient(&wr);
        return wr.TopLeft();
    }

    // Declared before the windows and therefore destroyed after them, as the windows hold pointers
    // to these buttons.
    CSkinButton m_close, m_play, m_list, m_add, m_del;
    std::unique_ptr<SkinWindow> m_player, m_playlist;
};

TEST_F(SkinButtonTest, SizesComeFromTheImages) {
    OpenPlayer();
    struct Case {
        CSkinButton* b;
        int x, y, w, h;
    };
    // The positions are those passed to Configure, and the sizes are those of the images, so this
    // also shows that SizeToImage leaves the top left corner in place.
    for (const Case& c : {Case{&m_close, 315, 3, 43, 17}, Case{&m_play, 161, 164, 16, 16},
                          Case{&m_list, 335, 170, 16, 14}}) {
        CRect rc;
        c.b->GetClientRect(&rc);
        EXPECT_EQ(rc.Width(), c.w);
        EXPECT_EQ(rc.Height(), c.h);
        EXPECT_EQ(At(*c.b), CPoint(c.x, c.y));
    }
}

TEST_F(SkinButtonTest, TransportButtonAtRestShowsTheBackgroundAndItsCaption) {
    OpenPlayer();
    const CPoint at = At(m_play);
    const CRect box = CaptionBox(m_play, "PLAY", 16, 16, 0);
    // The caption must cross the right edge at x = 16; otherwise the pixel loop could not tell a
    // caption cut in half from one that fits or is missing.
    ASSERT_LT(box.left, 16);
    ASSERT_GT(box.right, 16);
    const QImage shot = Shot(m_play);
    int dark = 0, changed = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const COLORREF c = ShownPixel(shot, x, y);
            if (c == BoardColour(at.x + x, at.y + y))
                continue;
            ++changed;
            // Counts a pixel as dark when its channels sum to less than 200 of 765. A
            // half-smoothed grey such as 128, 128, 128 sums to 384 and is left out.
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200; // black text, smoothed
            // Only the caption's left half differs from the background.
            EXPECT_TRUE(box.PtInRect(CPoint(x, y))) << x << "," << y;
        }
    // Without these two lower limits a button that draws no caption would pass, because the loop
    // only checks pixels that differ.
    EXPECT_GT(dark, 3);
    EXPECT_GT(changed, 3);
}

TEST_F(SkinButtonTest, HoverShowsTheHotImageAndPressShiftsIt) {
    OpenPlayer();
    HBITMAP hot = LoadBitmapResource(IDB_PLAY_HOT);
    ASSERT_TRUE(hot);
    const CPoint at = At(m_play);
    const CRect box = CaptionBox(m_play, "PLAY", 16, 16, 0);

    Hover(m_play);
    ASSERT_TRUE(m_play.IsHovering());
    QImage shot = Shot(m_play);
    int compared = 0;
    // Pixels in the caption box are skipped, as smoothed text mixes with the image there and has
    // no exact expected colour.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (!box.PtInRect(CPoint(x, y))) {
                ++compared;
                EXPECT_EQ(ShownPixel(shot, x, y), BitmapPixel(hot, x, y)) << x << "," << y;
            }
    // Makes sure the caption box did not swallow the comparison: more than 100 of the 256 pixels
    // must have been checked.
    EXPECT_GT(compared, 100);

    Press(m_play, 5, 5);
    shot = Shot(m_play);
    const CRect pressedBox = CaptionBox(m_play, "PLAY", 16, 16, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (pressedBox.PtInRect(CPoint(x, y)))
                continue;
            // Pressed, the picture moves one pixel right and down, so pixel (5, 7) shows image
            // pixel (4, 6). Row 0 and column 0 are uncovered and show the parent's pattern.
            const COLORREF want = (x == 0 || y == 0) ? BoardColour(at.x + x, at.y + y)
                                                     : BitmapPixel(hot, x - 1, y - 1);
            EXPECT_EQ(ShownPixel(shot, x, y), want) << x << "," << y;
        }
    Release(m_play, 5, 5);
    PumpWaitingMessages();
    // One press and release gives exactly one command.
    EXPECT_EQ(m_player->commands, std::vector<UINT>{UINT(IDC_PLAY)});

    Leave(m_play);
    EXPECT_FALSE(m_play.IsHovering());
    DeleteObject(hot);
}

TEST_F(SkinButtonTest, TitleBarImageLosesOnlyItsGreyCorners) {
    OpenPlayer();
    HBITMAP normal = LoadBitmapResource(IDB_CLOSE);
    ASSERT_TRUE(normal);
    const CPoint at = At(m_close);
    const QImage shot = Shot(m_close);
    int grey = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 43; ++x) {
            const COLORREF image = BitmapPixel(normal, x, y);
            if (image == kGrey) {
                ++grey;
                // Pins down the image itself: grey occurs only in rows 14 to 16 and in the four
                // outer columns on either side. Grey inside the picture would become a hole.
                EXPECT_GE(y, 14) << "grey only in the bottom corners";
                EXPECT_TRUE(x < 4 || x >= 39) << x;
            }
            EXPECT_EQ(ShownPixel(shot, x, y),
                      image == kGrey ? BoardColour(at.x + x, at.y + y) : image)
                << x << "," << y;
        }
    // Proves that the transparent case was met at all.
    EXPECT_GE(grey, 3);
    DeleteObject(normal);
}

TEST_F(SkinButtonTest, BackgroundIsCopiedOnceUntilAskedAgain) {
    OpenPlayer();
    const CPoint at = At(m_close);
    // Tells which pattern the button shows through its transparent corner. A shift of 3 means the
    // colour otherwise found three pixels further right.
    auto showsBoard = [&](int shift) {
        const QImage shot = Shot(m_close);
        // Pixel (0, 16) is a transparent grey corner of the title-bar image.
        return ShownPixel(shot, 0, 16) == BoardColour(at.x + shift, at.y + 16);
    };
    ASSERT_TRUE(showsBoard(0));
    m_player->shift = 3;
    m_player->Invalidate();
    // Parent and button are both repainted after the pattern has moved, so the old colour can only
    // come from a copy kept by the button.
    m_close.Invalidate();
    PumpWaitingMessages();
    EXPECT_TRUE(showsBoard(0)); // the old copy
    m_close.UseParentBackground(TRUE);
    EXPECT_TRUE(showsBoard(3));
}

TEST_F(SkinButtonTest, HoverNeedsTheButtonUpWhenEntering) {
    OpenPlayer();
    Hover(m_play, 4, 4, Qt::LeftButton); // dragged in with the button held elsewhere
    EXPECT_FALSE(m_play.IsHovering());
    // Hovering is decided on each move, not just on the first one inside, so a plain move after
    // the drag is enough to start it.
    Hover(m_play, 5, 4); // released and moved again
    EXPECT_TRUE(m_play.IsHovering());
    Hover(m_play, 6, 4, Qt::LeftButton); // already hot: stays hot
    EXPECT_TRUE(m_play.IsHovering());
    // The button has to own the focus first, or the next SetFocus would take nothing away from it.
    m_play.SetFocus();
    PumpWaitingMessages();
    EXPECT_TRUE(m_play.IsHovering());
    m_close.SetFocus(); // losing the focus ends it
    PumpWaitingMessages();
    EXPECT_FALSE(m_play.IsHovering());
}

TEST_F(SkinButtonTest, HoverEndsWhenItsWindowIsDeactivated) {
    OpenPlayer();
    // The player must be the active window beforehand, or opening the playlist would not
    // deactivate it.
    m_player->GetSafeHwnd()->activateWindow();
    PumpWaitingMessages();
    ASSERT_TRUE(m_player->GetSafeHwnd()->isActiveWindow());
    Hover(m_play);
    ASSERT_TRUE(m_play.IsHovering());
    OpenPlaylist();
    m_playlist->GetSafeHwnd()->activateWindow(); // another window of the program comes first
    PumpWaitingMessages();
    ASSERT_FALSE(m_player->GetSafeHwnd()->isActiveWindow());
    // No leave event was sent, so the end of hovering comes from the deactivation.
    EXPECT_FALSE(m_play.IsHovering());
}

TEST_F(SkinButtonTest, DoubleClickActsAsTwoClicks) {
    OpenPlayer();
    Press(m_play, 5, 5);
    Release(m_play, 5, 5);
    // Qt delivers the second press of a quick pair as a double click instead of a press. The
    // button has to treat it as a press, or the second command would be lost.
    Mouse(m_play, QEvent::MouseButtonDblClick, 5, 5, Qt::LeftButton, Qt::LeftButton);
    Release(m_play, 5, 5);
    PumpWaitingMessages();
    EXPECT_EQ(m_player->commands, (std::vector<UINT>{UINT(IDC_PLAY), UINT(IDC_PLAY)}));
}

TEST_F(SkinButtonTest, PlaylistToggleHasAnActiveTooltip) {
    OpenPlayer();
    EXPECT_TRUE(m_list.GetToolTip().IsActive());
    EXPECT_EQ(m_list.GetToolTip().GetToolCount(), 1);
    EXPECT_EQ(m_list.GetToolTip().ShownText(&m_list), "播放列表");
    // Other buttons get an inactive tooltip with their first input.
    Hover(m_play);
    EXPECT_TRUE(m_play.GetToolTip().IsCreated());
    EXPECT_FALSE(m_play.GetToolTip().IsActive());
    // A null text adds no tool, even though the tooltip window already exists by now.
    m_play.SetTipText(nullptr, TRUE); // nothing
    EXPECT_EQ(m_play.GetToolTip().GetToolCount(), 0);
}

TEST_F(SkinButtonTest, SetImagesFailuresReleaseTheImages) {
    OpenPlayer();
    struct Case {
        const char* name;
        std::function<HBITMAP()> hot, normal;
        int result;
    };
    // Each call makes a new bitmap, so no case shares one with another or with the images loaded
    // before it.
    auto good = [] { return LoadBitmapResource(IDB_PLAY_HOT); };
    auto empty = [] { return new GdiBitmap; }; // no pixels: not a bitmap
    auto huge = [] {                           // too large for a mask
        auto* b = new GdiBitmap;
        b->image = QImage(20000, 1, QImage::Format_RGB32);
        return b;
    };
    const Case cases[] = {
        {"both good", good, good, 0},
        {"hot not a bitmap", empty, good, 1},
        {"normal not a bitmap", good, empty, 1},
        {"hot without mask", huge, good, 2},
        {"normal without mask", good, huge, 2},
        {"no hot", [] { return nullptr; }, good, 0},
    };
    const CPoint at = At(m_play);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with working images. A button without images afterwards has therefore
        // dropped the old ones too, not just refused the new ones.
        ASSERT_EQ(m_play.LoadImages(IDB_PLAY_HOT, 0, IDB_PLAY, 0xFFFFFF), 0);
        ASSERT_TRUE(m_play.HasImage());
        EXPECT_EQ(m_play.SetImages(c.hot(), 0x000000, c.normal(), 0xFFFFFF), c.result);
        // The result alone does not tell whether there are images: with no hot image the call
        // returns 0 and still leaves the button without any.
        EXPECT_EQ(m_play.HasImage(), c.result == 0 && std::string(c.name) == "both good");
        if (m_play.HasImage())
            continue;
        // Without images only the background (and the caption) is drawn, even when hot.
        Hover(m_play);
        const QImage shot = Shot(m_play);
        // With no image the caption is centred in the whole button.
        const CRect box = CentredCaption(m_play, "PLAY", CRect(0, 0, 16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (!box.PtInRect(CPoint(x, y))) {
                    EXPECT_EQ(ShownPixel(shot, x, y), BoardColour(at.x + x, at.y + y))
                        << x << "," << y;
                }
        // Ends the hovering, so that the next case begins at rest.
        Leave(m_play);
    }
}

// sendEvent returns after the menu has handled the key, so several keys in a row act in order.
void MenuKey(QMenu* m, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(m, &press);
}

using testsupport::OnNextPopup;

TEST_F(SkinButtonTest, MenuDropsBelowTheButtonAndPostsTheChoiceAfterClosing) {
    OpenPlaylist();
    CRect wr;
    m_add.GetWindowRect(&wr);
    HBITMAP hot = LoadBitmapResource(IDB_ADD_HOT);
    QPoint menuAt;
    bool openWhileShown = false, pressedLook = false;
    std::vector<UINT> seenWhileOpen;
    // The handler must be in place before the click, because Release does not return while the
    // menu is open. It also has to close the menu itself, or the test would hang.
    OnNextPopup([&](QMenu* m) {
        menuAt = m->pos();
        openWhileShown = m_add.IsMenuOpen();
        seenWhileOpen = m_playlist->commands;
        // Drawn pressed: the hot image one pixel right and down.
        const QImage shot = Shot(m_add);
        // Two sample pixels suffice: (10, 8) must show image pixel (9, 7), which is the same shift
        // as for a pressed button.
        pressedLook = ShownPixel(shot, 10, 8) == BitmapPixel(hot, 9, 7) &&
                      ShownPixel(shot, 20, 10) == BitmapPixel(hot, 19, 9);
        // Down selects the first entry and Return chooses it, which gives ID_ADD_FILES.
        MenuKey(m, Qt::Key_Down);
        MenuKey(m, Qt::Key_Return);
    });
    Press(m_add, 5, 5);
    Release(m_add, 5, 5); // returns once the menu has closed
    EXPECT_EQ(menuAt, QPoint(wr.left, wr.bottom));
    EXPECT_TRUE(openWhileShown);
    EXPECT_TRUE(pressedLook);
    // While the menu is open not even the click has been reported; IDC_ADD follows once it has
    // closed.
    EXPECT_TRUE(seenWhileOpen.empty());
    EXPECT_FALSE(m_add.IsMenuOpen());
    // The click reaches the window at once; the chosen command is posted.
    EXPECT_EQ(m_playlist->commands, std::vector<UINT>{UINT(IDC_ADD)});
    PumpWaitingMessages();
    EXPECT_EQ(m_playlist->commands, (std::vector<UINT>{UINT(IDC_ADD), ID_ADD_FILES}));

    // Dismissed: nothing is posted.
    m_playlist->commands.clear();
    OnNextPopup([](QMenu* m) { MenuKey(m, Qt::Key_Escape); });
    Press(m_del, 5, 5);
    Release(m_del, 5, 5);
    PumpWaitingMessages();
    // The click itself is still reported after Escape.
    EXPECT_EQ(m_playlist->commands, std::vector<UINT>{UINT(IDC_DEL)});
    DeleteObject(hot);
}

TEST_F(SkinButtonTest, AttachMenuFailures) {
    OpenPlaylist();
    // The button already has a menu from OpenPlaylist. The clicks below open none, so a failed
    // call also removes the earlier menu.
    EXPECT_EQ(m_add.AttachMenu(9999, m_playlist.get(), 1, 0, 16, 16, 0xFF00FF, TRUE), 1);
    EXPECT_EQ(m_add.AttachMenu(IDR_MENU_ADD, m_playlist.get(), 1, 9999, 16, 16, 0xFF00FF, TRUE), 1);
    // Without a menu the button is a plain button.
    Press(m_add, 5, 5);
    Release(m_add, 5, 5);
    PumpWaitingMessages();
    EXPECT_EQ(m_playlist->commands, std::vector<UINT>{UINT(IDC_ADD)});
    // Menu id 0 counts as success and needs no window.
    EXPECT_EQ(m_add.AttachMenu(0, nullptr, 1, 0, 16, 16, 0, FALSE), 0);
}

} // namespace
