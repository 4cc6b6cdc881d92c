// Windows, dialogs from templates, messages, timers, input and drops on the offscreen
// platform.
#include "GuiTest.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FirstShow.h"
#include "res/ResourceIds.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::SendMouse;
using testsupport::SendPress;
using testsupport::SendRelease;

namespace {

// Checks the window layer from outside: it builds real windows and dialogs on Qt widgets, drives
// them with messages, Qt events and timers, and compares what their handlers recorded. The fixture
// makes the Qt application and clears the quit request around each test, because that request
// outlives the loop it ended. Small window classes override handlers and write to logs or
// counters, which the tests read after sending input directly or after letting the event loop run.
// Waits for timers are bounded by an elapsed-time limit, so a missing tick fails a check and does
// not hang the run.
class WindowTest : public ::testing::Test {
  protected:
    // GuiApp() comes first because Qt needs its application object before a widget is made.
    void SetUp() override {
        testsupport::GuiApp();
        ClearQuitRequest(); // a quit message of an earlier test ends no loop of this one
    }
    // Clearing here as well keeps a request posted by this test from ending the modal loops of
    // code that runs after it.
    void TearDown() override { ClearQuitRequest(); }
};

// A window that records what reaches it.
class Recorder : public CWnd {
  public:
    // Maps two messages and one command to handlers; IDC_STOP is left out on purpose of
    // UnmappedCommandsAreNotHandled, which relies on it having no handler.
    Recorder() {
        MapMessage(WM_PLAYLIST_PLAY, &Recorder::OnPlay);
        MapMessage(WM_SLIDER_MOVING, &Recorder::OnSlider);
        MapCommand(IDC_PLAY, &Recorder::OnPlayCommand);
    }
    // Borrowed from the test, which must set it before a mapped message or command arrives: those
    // handlers use it without a null check. Timer, show and drop handlers don't touch it.
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::vector<UINT_PTR> ticks;
    // Nanoseconds on `clock`, one entry for each entry in `ticks`. A test that reads them has to
    // start the clock before it sets the timer.
    std::vector<qint64> tickTimes;
    QElapsedTimer clock;
    std::vector<std::string> dropped;
    std::vector<int> shows;

  protected:
    LRESULT OnPlay(WPARAM w, LPARAM l) {
        log->push_back(name + " play " + std::to_string(w) + " " + std::to_string(l));
        // A value other than the usual 0, so that a test can see SendMessage hand back the
        // handler's own result.
        return 7;
    }
    LRESULT OnSlider(WPARAM w, LPARAM l) {
        log->push_back(name + " slider " + std::to_string(w) + " " + std::to_string(l));
        return 0;
    }
    void OnPlayCommand() { log->push_back(name + " command play"); }
    void OnTimer(UINT_PTR id) override {
        ticks.push_back(id);
        tickTimes.push_back(clock.nsecsElapsed());
    }
    void OnShowWindow(BOOL show, UINT) override { shows.push_back(show); }
    void OnDropFiles(HDROP drop) override {
        // The index 0xFFFFFFFF asks for the number of files instead of a path; the loop below then
        // fetches them one by one.
        const UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr);
        for (UINT i = 0; i < n; ++i) {
            std::string path;
            DragQueryFile(drop, i, &path);
            dropped.push_back(path);
        }
    }
};

TEST_F(WindowTest, SentMessagesAreHandledAtOncePostedOnesLaterInOrder) {
    std::vector<std::string> log;
    Recorder a, b;
    // Both windows write to one log, so it shows the order across windows and not just within
    // each.
    a.log = b.log = &log;
    a.name = "a", b.name = "b";
    ASSERT_TRUE(a.Create(nullptr, "a", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(b.Create(nullptr, "b", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    // Lets anything queued while the windows were made run first, so the checks below see only
    // their own messages.
    PumpWaitingMessages();

    // The log is read without pumping in between: the handler has to have run inside SendMessage.
    EXPECT_EQ(a.SendMessage(WM_PLAYLIST_PLAY, 3, 4), 7);
    ASSERT_EQ(log, (std::vector<std::string>{"a play 3 4"}));
    log.clear();

    // The posts alternate between the two windows, so a queue kept per window would give a
    // different order from the single one expected below.
    EXPECT_TRUE(a.PostMessage(WM_SLIDER_MOVING, 1038, 1));
    EXPECT_TRUE(b.PostMessage(WM_PLAYLIST_PLAY, 0, 0));
    EXPECT_TRUE(a.PostMessage(WM_SLIDER_MOVING, 1038, 2));
    // A command packs the control's id in the low word and the notification code in the high word;
    // it must keep its place in the queue like other messages.
    EXPECT_TRUE(a.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED), 0));
    EXPECT_TRUE(log.empty()) << "posted messages must wait for the loop";
    PumpWaitingMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"a slider 1038 1", "b play 0 0", "a slider 1038 2",
                                             "a command play"}));
}

TEST_F(WindowTest, MessagesPostedToADestroyedWindowAreDropped) {
    std::vector<std::string> log;
    // On the heap, so that the window can be deleted while its message still waits.
    auto* w = new Recorder;
    w->log = &log;
    ASSERT_TRUE(w->Create(nullptr, "w", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    w->PostMessage(WM_PLAYLIST_PLAY, 1, 1);
    delete w;
    // Delivering the message now would call into a deleted object; the log, which outlives the
    // window, must stay empty.
    PumpWaitingMessages();
    EXPECT_TRUE(log.empty());
    Recorder never;
    EXPECT_FALSE(never.PostMessage(WM_PLAYLIST_PLAY)); // no window yet
}

TEST_F(WindowTest, UnmappedCommandsAreNotHandled) {
    std::vector<std::string> log;
    Recorder w;
    w.log = &log;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The answer comes from the map filled in the constructor, so it can be asked without sending
    // the command.
    EXPECT_TRUE(w.HasCommandHandler(IDC_PLAY));
    EXPECT_FALSE(w.HasCommandHandler(IDC_STOP));
    // The log is set although nothing should write to it: a command sent to the wrong handler
    // would show up as an entry.
    w.SendMessage(WM_COMMAND, IDC_STOP, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowTest, TimersFireWithTheirIdsAndNeverFasterThanTheMinimum) {
    Recorder w;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // Started before the timer so that the first tick already has a valid time.
    w.clock.start();
    EXPECT_EQ(w.SetTimer(4096, 1), 4096u); // a 1 ms request runs at the 15 ms minimum
    QElapsedTimer wait;
    wait.start();
    // Eight ticks give seven gaps to measure. At 15 ms each they need little more than 0.1 s; the
    // 5 s limit is for a loaded machine.
    while (w.ticks.size() < 8 && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_GE(w.ticks.size(), 8u);
    // The gap check after this loop allows 14.9 ms, 0.1 ms under the minimum, for the delay
    // between the layer's check and the handler's own clock reading.
    for (UINT_PTR id : w.ticks)
        EXPECT_EQ(id, 4096u);
    // The handler runs microseconds after the layer's own check of the spacing.
    for (size_t i = 1; i < w.tickTimes.size(); ++i)
        EXPECT_GE(w.tickTimes[i] - w.tickTimes[i - 1], 14'900'000) << "tick " << i;
    EXPECT_TRUE(w.KillTimer(4096));
    // The second call finds no such timer and says so.
    EXPECT_FALSE(w.KillTimer(4096));
    const size_t seen = w.ticks.size();
    wait.restart();
    // 60 ms is room for about four ticks at the 15 ms minimum, enough for a timer still alive to
    // show itself.
    while (wait.elapsed() < 60)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(w.ticks.size(), seen) << "a killed timer must stay quiet";
}

TEST_F(WindowTest, TwoTimersOfOneWindowKeepTheirIds) {
    Recorder w;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    w.clock.start();
    w.SetTimer(1, 20);
    w.SetTimer(2, 45);
    auto count = [&](UINT_PTR id) { return std::count(w.ticks.begin(), w.ticks.end(), id); };
    QElapsedTimer wait;
    wait.start();
    // Waits on the slower timer, since by its third tick (about 135 ms) the 20 ms one has had time
    // for several.
    while (count(2) < 3 && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_GE(count(2), 3);
    EXPECT_GE(count(1), count(2)) << "the faster timer ticks at least as often";
    // The two counts must add up to the whole list, which rules out a tick with some third id.
    EXPECT_EQ(count(1) + count(2), static_cast<long>(w.ticks.size()));
}

TEST_F(WindowTest, DialogTemplateControlsSitAtTheirConvertedPositions) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PLAYER, nullptr));
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height, so with 6 and 12 each unit is 1.5 pixels both ways.
    EXPECT_EQ(dlg.GetBaseUnits().cx, 6);
    EXPECT_EQ(dlg.GetBaseUnits().cy, 12);
    CRect client;
    dlg.GetClientRect(&client);
    // Halves round up: 287 * 6 / 4 = 430.5 becomes 431, and 173 * 12 / 8 = 259.5 becomes 260.
    EXPECT_EQ(client, CRect(0, 0, 431, 260)); // 287 x 173 dialog units
    // Rectangles are in the dialog's client pixels, written as left and top plus size so that the
    // width and height can be read off.
    struct {
        int id;
        CRect rect;
        bool visible;
        std::string text;
    } expect[] = {
        {IDC_DISPLAY, CRect(30, 54, 30 + 351, 54 + 92), true, ""},
        {IDC_MENU, CRect(0, 2, 36, 2 + 20), true, "MENU"},
        {IDC_EQ, CRect(26, 233, 26 + 32, 233 + 18), false, "EQ"},
        {static_cast<int>(ID_SHOW_PLAYLIST), CRect(347, 230, 347 + 38, 230 + 17), true, "LIST"},
    };
    for (const auto& e : expect) {
        CWnd* c = dlg.GetDlgItem(e.id);
        ASSERT_NE(c, nullptr) << e.id;
        CRect rc;
        c->GetWindowRect(&rc);
        // GetWindowRect answers in screen coordinates; converting makes the check independent of
        // where the dialog was placed.
        dlg.ScreenToClient(&rc);
        EXPECT_EQ(rc, e.rect) << e.id;
        EXPECT_EQ(!c->GetSafeHwnd()->isHidden(), e.visible) << e.id;
        EXPECT_EQ(c->GetWindowText(), e.text) << e.id;
    }
    EXPECT_TRUE(dlg.IsWindowVisible()); // template 102 is WS_VISIBLE
}

TEST_F(WindowTest, CaptionedDialogsHaveAFixedSizeWithEveryControlWhole) {
    // The file information dialog (its buttons end on the template's bottom edge) and the
    // About dialog.
    for (UINT id : {UINT(IDD_FILEINFO), UINT(IDD_ABOUT)}) {
        SCOPED_TRACE(id);
        CDialog dlg;
        ASSERT_TRUE(dlg.Create(id, nullptr));
        QWidget* w = dlg.GetSafeHwnd();
        // Equal minimum and maximum sizes are how a Qt window is kept from being resized.
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
        EXPECT_EQ(w->size(), w->minimumSize());
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        const DialogTemplate* t = dlg.GetTemplate();
        ASSERT_NE(t, nullptr);
        CRect client;
        dlg.GetClientRect(&client);
        // At least the template's size.
        EXPECT_GE(client.Width(), MulDiv(t->cx, dlg.GetBaseUnits().cx, 4));
        // The test asks for at least this height, not exactly it, because the client area may be
        // larger to leave room around the controls.
        EXPECT_GE(client.Height(), MulDiv(t->cy, dlg.GetBaseUnits().cy, 8));
        for (size_t i = 0; i < t->itemCount; ++i) {
            CWnd* c = dlg.GetDlgItem(t->items[i].id);
            // Controls with id -1 are skipped because several may share it, and a lookup by id
            // could not tell them apart.
            if (!c || t->items[i].id == -1)
                continue;
            CRect rc;
            c->GetWindowRect(&rc);
            dlg.ScreenToClient(&rc);
            // Right and bottom lie one past the last pixel, so a control that merely fits could
            // equal the client edge. The strict comparison asks for at least one free pixel beyond
            // it.
            EXPECT_LT(rc.right, client.right) << t->items[i].id;
            EXPECT_LT(rc.bottom, client.bottom) << t->items[i].id;
        }
    }
}

TEST_F(WindowTest, ADialogOpensAboveAnAlwaysOnTopOwnerAndOnScreen) {
    CWnd owner;
    ASSERT_TRUE(
        owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 362, 186), nullptr, 0));
    // The two flags make the call ignore the zero position and size, so only the stacking changes.
    owner.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_FILEINFO, &owner));
    QWidget* w = dlg.GetSafeHwnd();
    // The dialog has to take over its owner's flag, or it would open hidden beneath the window it
    // belongs to.
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // The owner sits in the screen's corner: the dialog, centred over it, is moved on screen.
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_GE(w->x(), screen.left());
    EXPECT_GE(w->y(), screen.top());
    // Its native window, made as showing it makes it, is transient for the owner's.
    w->winId();
    // A widget has no window handle until its native window exists, which is what the winId() call
    // above brings about.
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), owner.GetSafeHwnd()->windowHandle());

    // Without an always-on-top window the dialog is an ordinary one.
    owner.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CDialog plain;
    ASSERT_TRUE(plain.Create(IDD_ABOUT, nullptr));
    EXPECT_FALSE(plain.GetSafeHwnd()->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(WindowTest, AnOwnedBorderlessWindowHasNoTaskbarEntryOfItsOwn) {
    // Locals are destroyed in reverse order, so the owned window goes before its owner.
    CWnd owner, owned;
    ASSERT_TRUE(
        owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 362, 186), nullptr, 0));
    ASSERT_TRUE(
        owned.Create(nullptr, "owned", WS_POPUP | WS_VISIBLE, CRect(0, 196, 362, 558), &owner, 0));
    // A tool window of its owner: transient for it, no taskbar entry, no frame.
    EXPECT_EQ(owned.GetSafeHwnd()->windowType(), Qt::Tool);
    EXPECT_TRUE(owned.GetSafeHwnd()->windowFlags() & Qt::FramelessWindowHint);
    // The owner is the Qt parent even though the owned window is top-level, so deleting the
    // owner's widget would take this one with it.
    EXPECT_EQ(owned.GetSafeHwnd()->parentWidget(), owner.GetSafeHwnd());
    // A borderless window without an owner stays an ordinary window; only the owned one becomes a
    // tool window.
    EXPECT_EQ(owner.GetSafeHwnd()->windowType(), Qt::Window);
}

// Binds two member buttons to template controls and counts the commands that the first one sends
// to the dialog.
class BoundDialog : public CDialog {
  public:
    CButton m_btnAdd;
    CButton m_btnMin;
    int clicks = 0;
    BoundDialog() { MapCommand(IDC_ADD, &BoundDialog::OnAdd); }

  protected:
    // Runs as part of Create, so after it the members stand for the controls with these ids.
    void DoDataExchange() override {
        DDX_Control(IDC_ADD, m_btnAdd);
        DDX_Control(IDC_MIN, m_btnMin);
    }
    void OnAdd() { ++clicks; }
};

TEST_F(WindowTest, BoundControlsTakeTheTemplatePlaceAndClicksReachTheOwner) {
    BoundDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PLAYLIST, nullptr));
    EXPECT_FALSE(dlg.IsWindowVisible()); // template 194 is not WS_VISIBLE
    dlg.ShowWindow(SW_SHOW);
    // Compares addresses: the lookup must find the member object itself, not some separate wrapper
    // for the same control.
    ASSERT_EQ(dlg.GetDlgItem(IDC_ADD), &dlg.m_btnAdd);
    CRect rc;
    dlg.m_btnAdd.GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    // At 1.5 pixels a unit, 75 becomes 112.5 and rounds to 113, 220 becomes 330, and 30 x 16
    // becomes 45 x 24.
    EXPECT_EQ(rc, CRect(113, 330, 113 + 45, 330 + 24)); // (75, 220) 30 x 16 dialog units
    EXPECT_EQ(dlg.m_btnAdd.GetWindowText(), "+");
    EXPECT_EQ(dlg.m_btnAdd.GetDlgCtrlID(), static_cast<UINT>(IDC_ADD));
    EXPECT_EQ(dlg.GetDlgItem(IDC_MIN), &dlg.m_btnMin);
    EXPECT_FALSE(dlg.m_btnMin.IsWindowVisible()); // hidden in the template
    EXPECT_FALSE(dlg.GetDlgItem(IDC_BOX)->IsWindowVisible());
    EXPECT_TRUE(dlg.m_btnAdd.IsWindowVisible());

    QWidget* w = dlg.m_btnAdd.GetSafeHwnd();
    const QPointF inside(5, 5);
    SendPress(w, inside);
    // Pressing alone must not count; the click belongs to the release.
    EXPECT_EQ(dlg.clicks, 0);
    SendRelease(w, inside);
    EXPECT_EQ(dlg.clicks, 1);
    // A press that ends outside the button is no click.
    SendPress(w, inside);
    // x = -20 lies left of the button, yet the event is sent to the button's widget, as it would
    // be while the button holds the mouse.
    SendRelease(w, QPointF(-20, 5));
    EXPECT_EQ(dlg.clicks, 1);
    // Leaves no window holding the mouse for a later test.
    ReleaseCapture();
}

TEST_F(WindowTest, PlacementOpacityAndTopMost) {
    CWnd w;
    ASSERT_TRUE(
        w.Create(nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(200, 200, 562, 386), nullptr, 0));
    CRect rc;
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(200, 200, 562, 386));
    // Takes a width and a height, unlike the rectangle given to Create: 210 + 362 = 572 and 220 +
    // 186 = 406.
    w.MoveWindow(210, 220, 362, 186);
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(210, 220, 572, 406));
    // With the window at (210, 220) the client point (5, 6) is (215, 226) on the screen, so the
    // window has no frame that shifts its client area.
    POINT p{5, 6};
    w.ClientToScreen(&p);
    EXPECT_EQ(p.x, 215);
    EXPECT_EQ(p.y, 226);
    w.ScreenToClient(&p);
    EXPECT_EQ(p.x, 5);
    SetWindowAlpha(&w, 230);
    EXPECT_EQ(w.GetAlpha(), 230);
    EXPECT_TRUE(w.GetExStyle() & WS_EX_LAYERED);
    // Qt keeps opacity as a fraction from 0 to 1, so alpha 230 out of 255 is about 0.902.
    EXPECT_DOUBLE_EQ(w.GetSafeHwnd()->windowOpacity(), 230 / 255.0);
    EXPECT_FALSE(w.IsTopMost());
    w.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(w.IsTopMost());
    EXPECT_TRUE(w.IsWindowVisible());
    w.GetWindowRect(&rc);
    // The zero coordinates passed with SWP_NOMOVE must not have moved the window.
    EXPECT_EQ(rc.left, 210);
    w.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(w.IsTopMost());
}

TEST_F(WindowTest, DroppedFilesArriveAsPaths) {
    Recorder w;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    w.DragAcceptFiles(TRUE);
    QMimeData md;
    // The second name has non-ASCII characters, a space and an upper-case extension and must
    // arrive unchanged as UTF-8; the third is not a local file and must be left out.
    md.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.mp3")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/歌曲 list.M3U")),
                QUrl(QStringLiteral("https://example.com/remote.mp3"))});
    // The enter event goes first, as in a real drag, and must be accepted for a drop to follow.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.GetSafeHwnd(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.GetSafeHwnd(), &drop);
    EXPECT_EQ(w.dropped, (std::vector<std::string>{"/tmp/x.mp3", "/tmp/歌曲 list.M3U"}));
}

// A window that paints one colour and a child that copies its parent's pixels.
class Painted : public CWnd {
  public:
    // Read at each paint, so a change shows only after the window has been invalidated and painted
    // again.
    COLORREF colour = RGB(10, 20, 30);
    int paints = 0;

  protected:
    void OnPaint() override {
        ++paints;
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, colour);
    }
};

TEST_F(WindowTest, PaintingDrawsOnTheWindowAndChildrenStartFromTheParent) {
    Painted parent;
    ASSERT_TRUE(
        parent.Create(nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(
        child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 20), &parent, 5));
    // grab() renders the widget with its children into a picture, which brings OnPaint about
    // without waiting for the loop.
    const QImage shot = parent.GetSafeHwnd()->grab().toImage();
    // The mask drops the alpha byte. A COLORREF has red in its lowest byte and a QImage pixel has
    // blue there, so the two can't be compared directly.
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, 0x0A141Eu); // RGB(10, 20, 30) as 0xRRGGBB
    EXPECT_EQ(shot.pixel(15, 15) & 0xFFFFFF, 0x0A141Eu) << "the child shows the parent's pixels";
    EXPECT_GE(parent.paints, 1);
    // A DC on the parent reads what it shows; drawing through it shows at once.
    {
        CClientDC dc(&parent);
        EXPECT_EQ(dc.GetPixel(1, 1), RGB(10, 20, 30));
        dc.FillSolidRect(0, 0, 5, 5, RGB(200, 0, 0));
    }
    // Taken after the first grab and before the second, so an OnPaint caused by the client DC's
    // drawing would show as a difference.
    const int before = parent.paints;
    const QImage shot2 = parent.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(shot2.pixel(1, 1) & 0xFFFFFF, 0xC80000u);
    EXPECT_EQ(parent.paints, before) << "a client DC does not ask for OnPaint";
    parent.colour = RGB(0, 0, 255);
    // The full repaint also covers the red square, which is why the pixel at (1, 1) turns blue.
    parent.Invalidate();
    const QImage shot3 = parent.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(shot3.pixel(1, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetDlgItem(5), &child);
    // The way back from the widget must lead to the same C++ object.
    EXPECT_EQ(CWnd::FromHandle(child.GetSafeHwnd()), &child);
}

TEST_F(WindowTest, ChildrenHearWhenTheirTopLevelWindowIsShownOrHidden) {
    CWnd top;
    ASSERT_TRUE(top.Create(nullptr, "top", WS_POPUP, CRect(0, 0, 60, 40), nullptr, 0));
    Recorder child;
    ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &top, 1));
    top.ShowWindow(SW_SHOW);
    // The child was made with WS_VISIBLE, so showing its parent is enough to make it visible.
    EXPECT_TRUE(child.IsWindowVisible());
    top.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible());
    // Exactly one notice for each change, and none from creating the child under a window not yet
    // shown.
    EXPECT_EQ(child.shows, (std::vector<int>{1, 0}));
}

// A child that paints a copy of its parent's pixels under it, taken once (the skin
// buttons' background), with a red mark over it.
class CopiesParent : public CWnd {
  public:
    // Members are destroyed in reverse order, so m_copy goes before m_copyDc. Putting the old
    // bitmap back first keeps the DC from still holding a bitmap that is gone.
    ~CopiesParent() override {
        if (m_copyDc)
            m_copyDc->SelectObject(m_oldBitmap);
    }

  protected:
    void OnPaint() override {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        // Only the first paint reads the parent; later ones reuse the copy, even when the parent
        // has changed.
        if (!m_copyDc) {
            CClientDC parentDc(GetParent());
            CRect at;
            GetWindowRect(&at);
            // The child's place in the parent's client area is the source origin of the copy, (20,
            // 10) in the test below.
            GetParent()->ScreenToClient(&at);
            m_copyDc = std::make_unique<CDC>();
            m_copyDc->CreateCompatibleDC(&parentDc);
            m_copy.CreateCompatibleBitmap(&parentDc, rc.Width(), rc.Height());
            // The bitmap that was selected before is kept for the destructor to restore.
            m_oldBitmap = m_copyDc->SelectObject(&m_copy);
            m_copyDc->BitBlt(0, 0, rc.Width(), rc.Height(), &parentDc, at.left, at.top, SRCCOPY);
        }
        dc.BitBlt(0, 0, rc.Width(), rc.Height(), m_copyDc.get(), 0, 0, SRCCOPY);
        // Drawn on the window after the copy is put there, so the mark never becomes part of
        // m_copy.
        dc.FillSolidRect(0, 0, 2, 2, RGB(255, 0, 0));
    }

  private:
    std::unique_ptr<CDC> m_copyDc;
    CBitmap m_copy;
    CBitmap* m_oldBitmap = nullptr;
};

TEST_F(WindowTest, AChildCanCopyItsParentsPixelsOnce) {
    Painted parent;
    ASSERT_TRUE(
        parent.Create(nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    CopiesParent child;
    ASSERT_TRUE(
        child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(20, 10, 40, 30), &parent, 1));
    QImage shot = parent.GetSafeHwnd()->grab().toImage();
    // (20, 10) is the child's own origin, inside its 2 x 2 mark; (30, 20) is its point (10, 10),
    // where the copied pixels show.
    EXPECT_EQ(shot.pixel(20, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(30, 20) & 0xFFFFFF, 0x0A141Eu);
    // The parent changes; the child keeps its first copy until it takes a new one.
    parent.colour = RGB(0, 255, 0);
    parent.Invalidate();
    // The child has to repaint too, otherwise the old pixels would prove nothing about the copy it
    // keeps.
    child.Invalidate();
    shot = parent.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(shot.pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(shot.pixel(30, 20) & 0xFFFFFF, 0x0A141Eu);
}

TEST_F(WindowTest, DestroyingAParentLeavesChildObjectsWithoutWindows) {
    auto* parent = new CWnd;
    ASSERT_TRUE(parent->Create(nullptr, "p", WS_POPUP, CRect(0, 0, 60, 40), nullptr, 0));
    // On the stack, so this object outlives the window that goes with its parent.
    Recorder child;
    ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD, CRect(0, 0, 5, 5), parent, 1));
    child.SetTimer(1, 15);
    // Takes the child's window and its timer along; the child object must notice, or its handle
    // would dangle.
    delete parent;
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(child.PostMessage(WM_PLAYLIST_PLAY));
    PumpWaitingMessages();
    EXPECT_TRUE(child.ticks.empty());
}

} // namespace

namespace {

// Records key codes and counts focus changes.
class KeyRecorder : public CWnd {
  public:
    std::vector<UINT> keys;
    int focusIn = 0, focusOut = 0;

  protected:
    void OnKeyDown(UINT vk, UINT, UINT) override { keys.push_back(vk); }
    void OnSetFocus(CWnd*) override { ++focusIn; }
    void OnKillFocus(CWnd*) override { ++focusOut; }
};

TEST_F(WindowTest, FocusedWindowsGetTheKeys) {
    CWnd top;
    ASSERT_TRUE(top.Create(nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 40), nullptr, 0));
    KeyRecorder a, b;
    ASSERT_TRUE(a.Create(nullptr, "a", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
    ASSERT_TRUE(b.Create(nullptr, "b", WS_CHILD | WS_VISIBLE, CRect(20, 0, 30, 10), &top, 2));
    top.GetSafeHwnd()->activateWindow();
    // Qt gives keyboard focus only within an active window, so the top-level window is made active
    // before a child asks for focus.
    QApplication::setActiveWindow(top.GetSafeHwnd());
    a.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &a);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // Sent to the widget Qt holds as focused, which checks that the layer's focus and Qt's are the
    // same.
    QApplication::sendEvent(QApplication::focusWidget(), &left);
    EXPECT_EQ(a.keys, std::vector<UINT>{VK_LEFT});
    b.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &b);
    // One move of the focus gives one loss to the old window and one gain to the new.
    EXPECT_EQ(a.focusOut, 1);
    EXPECT_EQ(b.focusIn, 1);
}

// Counts OnInitDialog calls, to show that one DoModal sets the dialog up once.
class ModalDialog : public CDialog {
  public:
    ModalDialog() : CDialog(IDD_ABOUT) {}
    int inits = 0;

  protected:
    BOOL OnInitDialog() override {
        ++inits;
        return CDialog::OnInitDialog();
    }
};

TEST_F(WindowTest, ModalDialogsReturnWhatEndsThem) {
    ModalDialog byTimer;
    // DoModal blocks until the dialog ends, so the timer is set beforehand and fires inside its
    // loop; the captured reference stays valid for the same reason.
    QTimer::singleShot(30, [&] { byTimer.EndDialog(42); });
    EXPECT_EQ(byTimer.DoModal(), 42);
    EXPECT_EQ(byTimer.inits, 1);
    EXPECT_EQ(byTimer.GetSafeHwnd(), nullptr) << "a modal dialog's window ends with it";

    ModalDialog byEnter;
    QTimer::singleShot(30, [&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The handle is asked for when the timer fires, since before DoModal there is no window to
        // send the key to.
        QApplication::sendEvent(byEnter.GetSafeHwnd(), &enter);
    });
    EXPECT_EQ(byEnter.DoModal(), IDOK);

    ModalDialog byEscape;
    QTimer::singleShot(30, [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(byEscape.GetSafeHwnd(), &esc);
    });
    EXPECT_EQ(byEscape.DoModal(), IDCANCEL);

    // No template has this id, so DoModal reports -1 and never enters a loop that nothing would
    // end.
    CDialog missing(4242);
    EXPECT_EQ(missing.DoModal(), -1);
}

// A window that deletes itself from its own timer tick or posted message, as windows that
// own themselves do when they close.
class SelfDeleting : public CWnd {
  public:
    explicit SelfDeleting(int* gone) : m_gone(gone) {
        MapMessage(WM_PLAYLIST_PLAY, &SelfDeleting::OnPlay);
    }
    // Counts through a pointer to the test's variable, since the object can't be asked anything
    // once it is gone.
    ~SelfDeleting() override { ++*m_gone; }

  protected:
    void OnTimer(UINT_PTR) override { delete this; }
    LRESULT OnPlay(WPARAM, LPARAM) {
        // After this line no member may be used; the constant result is all that is left to
        // return. The caller must not touch the window either.
        delete this;
        return 0;
    }

  private:
    int* m_gone;
};

TEST_F(WindowTest, AWindowMayDeleteItselfFromItsTimerOrAPostedMessage) {
    int gone = 0;
    // Has to come from `new`, because the object deletes itself.
    auto* byTimer = new SelfDeleting(&gone);
    ASSERT_TRUE(byTimer->Create(nullptr, "t", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    byTimer->SetTimer(1, 15);
    auto* byMessage = new SelfDeleting(&gone);
    ASSERT_TRUE(byMessage->Create(nullptr, "m", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    byMessage->PostMessage(WM_PLAYLIST_PLAY);
    QElapsedTimer wait;
    wait.start();
    while (gone < 2 && wait.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(gone, 2);
    // Anything still queued for the two windows must find them gone without calling into them.
    PumpWaitingMessages();
}

// A modeless dialog that owns itself: its button ends it, and the object goes with its
// window, from inside the button's own click.
class SelfOwnedDialog : public CDialog {
  public:
    explicit SelfOwnedDialog(int* gone) : m_gone(gone) {
        MapCommand(IDC_ADD, &SelfOwnedDialog::OnAdd);
    }
    ~SelfOwnedDialog() override { ++*m_gone; }
    CButton m_btnAdd;

  protected:
    void DoDataExchange() override { DDX_Control(IDC_ADD, m_btnAdd); }
    // Ends in PostNcDestroy, which deletes this object, button included, before the call returns.
    // Nothing may follow it here.
    void OnAdd() { DestroyWindow(); }
    void PostNcDestroy() override { delete this; }

  private:
    int* m_gone;
};

TEST_F(WindowTest, ADialogMayEndItselfFromItsButtonsClick) {
    int gone = 0;
    auto* dlg = new SelfOwnedDialog(&gone);
    ASSERT_TRUE(dlg->Create(IDD_PLAYLIST, nullptr));
    dlg->ShowWindow(SW_SHOW);
    // Taken before the click, because the dialog and its m_btnAdd no longer exist after the
    // release.
    QWidget* w = dlg->m_btnAdd.GetSafeHwnd();
    const QPointF inside(5, 5);
    SendPress(w, inside);
    SendRelease(w, inside);
    // Checked before pumping: the object is gone by the time the release has been handled.
    EXPECT_EQ(gone, 1);
    PumpWaitingMessages(); // the widgets go once their events are over
    ReleaseCapture();
}

// A window that asks for the drag cursor and tells when the pointer leaves.
class Hover : public CWnd {
  public:
    bool wantDragCursor = true;
    int leaves = 0;
    std::vector<std::string>* log = nullptr;

  protected:
    BOOL OnSetCursor() override {
        // FALSE leaves the choice to the default handling, which gives the arrow.
        if (!wantDragCursor)
            return FALSE;
        SetCursor(LoadCursorResource(IDCUR_DRAG));
        return TRUE;
    }
    // Asks again on every move, because one request yields one leave notice.
    void OnMouseMove(UINT, CPoint) override { TrackMouseLeave(); }
    void OnMouseLeave() override { ++leaves; }
};

// Sends a pointer move with no button held.
void Move(QWidget* w, QPointF at) {
    SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

TEST_F(WindowTest, CursorsAndLeaveNoticesFollowThePointer) {
    CWnd top;
    ASSERT_TRUE(top.Create(nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 40), nullptr, 0));
    Hover h;
    ASSERT_TRUE(h.Create(nullptr, "h", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &top, 1));
    Move(h.GetSafeHwnd(), QPointF(3, 3));
    // The hot spot tells the drag cursor from the arrow, since a cursor made from a picture has no
    // standard shape to compare.
    EXPECT_EQ(h.GetSafeHwnd()->cursor().hotSpot(), QPoint(8, 15));
    h.wantDragCursor = false;
    Move(h.GetSafeHwnd(), QPointF(4, 4));
    EXPECT_EQ(h.GetSafeHwnd()->cursor().shape(), Qt::ArrowCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(h.GetSafeHwnd(), &leave);
    // No move came in between, so no notice is pending and the second leave must go unreported.
    QApplication::sendEvent(h.GetSafeHwnd(), &leave);
    EXPECT_EQ(h.leaves, 1) << "one notice per request";
}

// Notifying statics report clicks; the others let the click through to what is below.
class StaticOwner : public CWnd {
  public:
    std::vector<UINT> commands;
    int presses = 0;

  protected:
    BOOL OnCommand(WPARAM w, LPARAM) override {
        // Keeps the whole value, so a test can check the notification code along with the id.
        commands.push_back(static_cast<UINT>(w));
        return TRUE;
    }
    void OnLButtonDown(UINT, CPoint) override { ++presses; }
};

TEST_F(WindowTest, StaticsNotifyOnlyWithTheNotifyStyle) {
    StaticOwner owner;
    ASSERT_TRUE(
        owner.Create(nullptr, "o", WS_POPUP | WS_VISIBLE, CRect(300, 300, 400, 360), nullptr, 0));
    CStatic notify, plain;
    ASSERT_TRUE(notify.Create(nullptr, "e-mail", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                              CRect(0, 0, 40, 20), &owner, IDC_EMAIL));
    ASSERT_TRUE(plain.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(50, 0, 90, 20), &owner,
                             IDC_DISPLAY));
    // The owner's client area starts at (300, 300), so this is its point (10, 5), inside the first
    // static; x = 360 below is its point 60, inside the second.
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{310, 305}), &notify);
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{360, 305}), &owner)
        << "a plain static lets clicks through";
    QWidget* w = notify.GetSafeHwnd();
    SendPress(w, QPointF(2, 2));
    // The notice comes with the press; no release has been sent.
    EXPECT_EQ(owner.commands, std::vector<UINT>{MAKEWPARAM(IDC_EMAIL, STN_CLICKED)});
    EXPECT_EQ(owner.presses, 0);
    // The first argument is the style to remove. The hit test must follow at once: the same point
    // now finds the owner.
    notify.ModifyStyle(SS_NOTIFY, 0);
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{310, 305}), &owner);
}

TEST_F(WindowTest, CaptureIsHeldUntilReleased) {
    CWnd top;
    ASSERT_TRUE(top.Create(nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 40), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &top, 1));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    child.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &child);
    ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(WindowTest, TheQuitMessageEndsTheModalLoopUntilCleared) {
    ModalDialog dlg;
    // Posted from inside the running loop, so it has to end a loop that has already begun.
    QTimer::singleShot(30, [] { PostQuitMessage(0); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(QuitRequested());
    // Every later loop ends at once, until the request is forgotten.
    ModalDialog second;
    // No timer is set to end this one: it returns only because the quit request still stands.
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    ClearQuitRequest();
    EXPECT_FALSE(QuitRequested());
    ModalDialog third;
    QTimer::singleShot(30, [&third] { third.EndDialog(IDOK); });
    EXPECT_EQ(third.DoModal(), IDOK);
}

TEST_F(WindowTest, WorkAfterTheFirstShowWaitsForAWindowOnScreenAndGoesWithItsContext) {
    std::vector<std::string> ran;
    QObject kept;
    // On the heap, so that it can be deleted before its work has had a chance to run.
    auto* dropped = new QObject;
    RunAfterFirstShow(&kept, [&ran] { ran.push_back("first"); });
    RunAfterFirstShow(dropped, [&ran] { ran.push_back("dropped"); });
    // Gives the loop a turn with both pieces of work waiting, to show that a turn alone doesn't
    // release them.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.empty()) << "no window has been shown yet";

    // Deleting the context before a window shows cancels its work, so "dropped" must never reach
    // the list.
    delete dropped;
    QWidget window;
    window.resize(60, 40);
    window.show();
    QElapsedTimer t;
    t.start();
    while (ran.empty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});

    // Once a window has shown, later work runs on the next turn of the loop.
    RunAfterFirstShow(&kept, [&ran] { ran.push_back("later"); });
    // Even now the work is not run inside the call; it waits for the loop, so a caller can finish
    // what it is doing first.
    EXPECT_EQ(ran.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "later"}));
}

} // namespace
