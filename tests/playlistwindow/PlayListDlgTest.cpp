// The playlist window: its skin and buttons as pixels, the fades, the close button, being
// dragged by its background, the keys that close nothing, and the "List" button's save.
#include "PlayListWindowFixture.h"

#include "platform/ui/GdiObjects.h"

#include <QTest>

using namespace pltest;

namespace {

// Each test here drives a playlist window that the fixture has just created with its owner. Mouse,
// key and timer input is delivered straight to the window, so most effects can be read back right
// after the call through its alpha, its fade step, g_bFading and m_shown. The fade tests depend on
// the order of ticks, and two of them send each tick by hand without running the event loop, where
// the real timers would add ticks of their own. The fixture's reset of the process state keeps one
// test's fade flag from reaching the next.
constexpr COLORREF kGrey = RGB(179, 179, 179);

class PlayListDlgTest : public PlayListWindowTest {
  protected:
    // Gives a resource pixel in the same form as Pixel() gives a window pixel, with alpha dropped,
    // so the two compare directly.
    static COLORREF BitmapPixel(HBITMAP b, int x, int y) {
        const QRgb c = b->image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // SendMessage returns after the handler has run, so the new alpha can be read at once and no
    // interval has to pass.
    void Tick(UINT_PTR timer) { m_dlg->SendMessage(WM_TIMER, timer, 0); }
    CWnd& Control(int id) {
        CWnd* c = m_dlg->GetDlgItem(id);
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
};

TEST_F(PlayListDlgTest, SkinButtonsAndListWhereTheyBelong) {
    MainWindowColours();
    const QImage shot = Grab(*m_dlg);
    ASSERT_EQ(shot.size(), QSize(362, 362));
    HBITMAP skin = LoadBitmapResource(IDB_PLAYLIST);
    ASSERT_NE(skin, nullptr);
    // The skin where nothing covers it.
    for (CPoint p : {CPoint(0, 0), CPoint(5, 5), CPoint(200, 10), CPoint(361, 361),
                     CPoint(200, 350), CPoint(0, 200), CPoint(361, 100)})
        EXPECT_EQ(Pixel(shot, p.x, p.y), BitmapPixel(skin, p.x, p.y)) << p.x << "," << p.y;
    // The list at (1, 23), 360 x 319, in its background colour.
    for (CPoint p : {CPoint(1, 23), CPoint(360, 23), CPoint(1, 341), CPoint(360, 341)})
        EXPECT_EQ(Pixel(shot, p.x, p.y), kBack) << p.x << "," << p.y;
    // The list spans columns 1 to 360 and rows 23 to 341, so this pixel and the next lie one step
    // outside its left and bottom edges.
    EXPECT_EQ(Pixel(shot, 0, 23), BitmapPixel(skin, 0, 23));
    EXPECT_EQ(Pixel(shot, 1, 342), BitmapPixel(skin, 1, 342));
    // Each button shows its normal image over the skin, its grey corners transparent, and
    // the left half of its caption (if any) centred on its right edge.
    const struct {
        int id, x, y;
        UINT normal;
        const char* caption;
    } buttons[] = {
        {IDC_CLOSE, 315, 3, IDB_CLOSE, ""},
        {IDC_ADD, 10, 343, IDB_ADD, "+"},
        {IDC_DEL, 60, 343, IDB_DEL, "-"},
        {IDC_LIST_MENU, 110, 343, IDB_LISTMENU, "List"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.id);
        HBITMAP img = LoadBitmapResource(b.normal);
        ASSERT_NE(img, nullptr);
        CRect rc;
        Control(b.id).GetClientRect(&rc);
        EXPECT_EQ(rc.Width(), img->image.width());
        EXPECT_EQ(rc.Height(), img->image.height());
        EXPECT_EQ(Control(b.id).GetWindowText(), b.caption);
        CClientDC dc(&Control(b.id));
        // Half the caption's width, rounded up, plus one spare column. With a 28-pixel button and
        // a 9-pixel caption, 28 - 5 - 1 = 22, so columns 22 to 27 may hold text.
        const int captionFrom = rc.Width() - (dc.GetTextExtent(b.caption).cx + 1) / 2 - 1;
        int differ = 0, caption = 0;
        for (int y = 0; y < img->image.height(); ++y)
            for (int x = 0; x < img->image.width(); ++x) {
                const COLORREF own = BitmapPixel(img, x, y);
                // A key-grey pixel must show the skin at the button's place in the window; other
                // pixels must show the image itself.
                const COLORREF want = own == kGrey ? BitmapPixel(skin, b.x + x, b.y + y) : own;
                // Mismatches in the caption's columns prove that text was drawn; elsewhere, and
                // for a button without a caption, they are errors.
                if (Pixel(shot, b.x + x, b.y + y) != want)
                    ++(x >= captionFrom && *b.caption ? caption : differ);
            }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(caption > 0, *b.caption != 0);
        DeleteObject(img);
    }
    DeleteObject(skin);
}

TEST_F(PlayListDlgTest, FadeInToTwoThirtyThenTheCloseButtonFadesOutOnce) {
    EXPECT_EQ(m_dlg->GetAlpha(), 0); // created transparent and shown
    EXPECT_TRUE(m_dlg->IsWindowVisible());
    // The main window asks for the fade-in; the window sets the flag itself.
    m_dlg->FadeIn();
    EXPECT_EQ(g_bFading, 1);
    std::vector<int> in;
    for (int i = 0; i < 24; ++i) {
        Tick(CPlayListDlg::kFadeInTimer);
        in.push_back(m_dlg->GetAlpha());
    }
    // The first tick still gives 0 and the 24th gives 230, but the fade counts as running until
    // one more tick ends it.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(in[size_t(i)], i * 10);
    EXPECT_EQ(g_bFading, 1);
    Tick(CPlayListDlg::kFadeInTimer); // the 25th tick ends it at 230
    EXPECT_EQ(m_dlg->GetAlpha(), 230);
    EXPECT_EQ(g_bFading, 0);
    EXPECT_EQ(m_dlg->GetFadeStep(), 25);
    EXPECT_FALSE(m_dlg->KillTimer(CPlayListDlg::kFadeInTimer)); // stopped already

    Click(Control(IDC_CLOSE), CPoint(5, 5));
    EXPECT_EQ(g_bFading, 1);
    // Closing clears m_shown at once, long before the window is hidden.
    EXPECT_EQ(m_shown, 0);
    std::vector<int> out;
    for (int i = 0; i < 25; ++i) {
        Tick(CPlayListDlg::kFadeOutTimer);
        out.push_back(m_dlg->GetAlpha());
        if (i == 4) {
            // Setting the flag back by hand makes a second close visible: a click that was acted
            // on would clear it again.
            m_shown = 1;
            Click(Control(IDC_CLOSE), CPoint(5, 5)); // pressed again meanwhile: nothing
            EXPECT_EQ(m_shown, 1);
        }
    }
    // From step 25 the values run 240, 230 and so on to 0. The window is still visible at 0, and
    // the 26th tick hides it.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(out[size_t(i)], 240 - i * 10);
    EXPECT_TRUE(m_dlg->IsWindowVisible());
    Tick(CPlayListDlg::kFadeOutTimer);
    EXPECT_FALSE(m_dlg->IsWindowVisible());
    EXPECT_EQ(g_bFading, 0);
    EXPECT_EQ(m_dlg->GetFadeStep(), 0);
    EXPECT_FALSE(m_dlg->KillTimer(CPlayListDlg::kFadeOutTimer));
}

TEST_F(PlayListDlgTest, AFadeOutEndsAFadeInStillRunning) {
    m_dlg->FadeIn();
    for (int i = 0; i < 10; ++i)
        Tick(CPlayListDlg::kFadeInTimer);
    ASSERT_EQ(m_dlg->GetAlpha(), 90);
    m_dlg->FadeOut(); // the exit fade starts meanwhile
    // KillTimer returns FALSE for a timer that does not exist, which makes it a probe for one
    // already stopped.
    EXPECT_FALSE(m_dlg->KillTimer(CPlayListDlg::kFadeInTimer)) << "the fade-in ended";
    // The fade-out goes on from step 10 instead of full opacity: ten ticks bring 90 down to 0, and
    // the eleventh hides the window.
    for (int i = 0; i < 10; ++i)
        Tick(CPlayListDlg::kFadeOutTimer);
    EXPECT_EQ(m_dlg->GetAlpha(), 0);
    EXPECT_TRUE(m_dlg->IsWindowVisible());
    Tick(CPlayListDlg::kFadeOutTimer);
    EXPECT_FALSE(m_dlg->IsWindowVisible());
    EXPECT_EQ(g_bFading, 0);
}

TEST_F(PlayListDlgTest, FadesRunOnTheirTimers) {
    m_dlg->FadeIn();
    QElapsedTimer clock;
    clock.start();
    // The time limit turns a fade that never ends into a failed check instead of a hang.
    while (g_bFading == 1 && clock.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_EQ(m_dlg->GetAlpha(), 230);
    EXPECT_GE(clock.elapsed(), 24 * 15);
    Click(Control(IDC_CLOSE), CPoint(5, 5));
    Click(Control(IDC_CLOSE), CPoint(5, 5));
    // The clock still counts from the fade-in, so this limit covers both fades.
    while (g_bFading == 1 && clock.elapsed() < 10000)
        QTest::qWait(10);
    EXPECT_FALSE(m_dlg->IsWindowVisible());
    EXPECT_EQ(m_dlg->GetAlpha(), 0);
    // Shown again by the tray without a fade.
    m_dlg->ShowWindow(SW_SHOW);
    // The fade-out left alpha at 0, so showing the window alone would leave it invisible. This
    // restores the alpha and step of a finished fade-in, from which the next fade-out can start.
    m_dlg->RestoreOpacity();
    EXPECT_EQ(m_dlg->GetAlpha(), 230);
    EXPECT_EQ(m_dlg->GetFadeStep(), 25);
}

TEST_F(PlayListDlgTest, DraggedByItsBackgroundOnly) {
    // Pumps first so that posted messages are counted too, then clears the record, so each call
    // reports the drags since the last one.
    const auto drags = [this] {
        PumpWaitingMessages();
        int n = 0;
        for (const auto& m : m_dlg->messages)
            n += m.first == WM_NCLBUTTONDOWN && m.second == HTCAPTION;
        m_dlg->messages.clear();
        return n;
    };
    Mouse(*m_dlg, QEvent::MouseButtonPress, CPoint(200, 10), Qt::LeftButton, Qt::LeftButton);
    Mouse(*m_dlg, QEvent::MouseButtonRelease, CPoint(200, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(drags(), 1);
    Click(Box(), CPoint(50, 50));
    EXPECT_EQ(drags(), 0);
    CWnd& close = Control(IDC_CLOSE);
    Mouse(close, QEvent::MouseButtonPress, CPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    Mouse(close, QEvent::MouseButtonRelease, CPoint(-300, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(drags(), 0);
}

// A plain MFC dialog closes on these keys through its OK and Cancel commands. Escape is also sent
// to the list box, where the focus normally is.
TEST_F(PlayListDlgTest, EnterAndEscapeCloseNothing) {
    m_dlg->SetFocus();
    Key(m_dlg->GetSafeHwnd(), Qt::Key_Escape);
    Key(m_dlg->GetSafeHwnd(), Qt::Key_Return);
    Key(Box().GetSafeHwnd(), Qt::Key_Escape);
    PumpWaitingMessages();
    ASSERT_NE(m_dlg->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(m_dlg->IsWindowVisible());
    EXPECT_EQ(m_shown, 1);
}

TEST_F(PlayListDlgTest, TheListButtonsSaveIsTheListBoxsSave) {
    AddRows(1);
    // Starts as the opposite of the expected mode, so a dialog that never opens fails the check.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    std::string proposed;
    // Both answers are queued before the click because they wait for their widget to appear. S is
    // the mnemonic of the save item.
    OnNext<QMenu>([](QMenu* m) { Key(m, Qt::Key_S, Qt::NoModifier, QStringLiteral("s")); });
    // The lambda refers to locals of this test; TearDown raises the answer generation before it
    // pumps again, so an answer still waiting is dropped unused.
    AnswerFileDialog("", [&](QFileDialog* d) {
        mode = d->acceptMode();
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        proposed = edit ? edit->text().toStdString() : "";
    });
    Click(Control(IDC_LIST_MENU), CPoint(5, 5));
    PumpWaitingMessages();
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(proposed, "Untitled");
}

} // namespace
