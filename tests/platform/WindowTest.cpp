// Windows, dialogs from templates, messages, timers, input and drops on the offscreen
// platform.
#include "GuiTest.h"

#include "platform/ui/Dc.h"
#include "platform/ui/Dialog.h"
#include "res/ResourceIds.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::GuiApp(); }
};

// A window that records what reaches it.
class Recorder : public CWnd {
  public:
    Recorder() {
        MapMessage(WM_PLAYLIST_PLAY, &Recorder::OnPlay);
        MapMessage(WM_SLIDER_MOVING, &Recorder::OnSlider);
        MapCommand(IDC_PLAY, &Recorder::OnPlayCommand);
    }
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::vector<UINT_PTR> ticks;
    std::vector<qint64> tickTimes;
    QElapsedTimer clock;
    std::vector<std::string> dropped;

  protected:
    LRESULT OnPlay(WPARAM w, LPARAM l) {
        log->push_back(name + " play " + std::to_string(w) + " " + std::to_string(l));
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
    void OnDropFiles(HDROP drop) override {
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
    a.log = b.log = &log;
    a.name = "a", b.name = "b";
    ASSERT_TRUE(a.Create(nullptr, "a", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(b.Create(nullptr, "b", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    PumpWaitingMessages();

    EXPECT_EQ(a.SendMessage(WM_PLAYLIST_PLAY, 3, 4), 7);
    ASSERT_EQ(log, (std::vector<std::string>{"a play 3 4"}));
    log.clear();

    EXPECT_TRUE(a.PostMessage(WM_SLIDER_MOVING, 1038, 1));
    EXPECT_TRUE(b.PostMessage(WM_PLAYLIST_PLAY, 0, 0));
    EXPECT_TRUE(a.PostMessage(WM_SLIDER_MOVING, 1038, 2));
    EXPECT_TRUE(a.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED), 0));
    EXPECT_TRUE(log.empty()) << "posted messages must wait for the loop";
    PumpWaitingMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"a slider 1038 1", "b play 0 0", "a slider 1038 2",
                                             "a command play"}));
}

TEST_F(WindowTest, MessagesPostedToADestroyedWindowAreDropped) {
    std::vector<std::string> log;
    auto* w = new Recorder;
    w->log = &log;
    ASSERT_TRUE(w->Create(nullptr, "w", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    w->PostMessage(WM_PLAYLIST_PLAY, 1, 1);
    delete w;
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
    EXPECT_TRUE(w.HasCommandHandler(IDC_PLAY));
    EXPECT_FALSE(w.HasCommandHandler(IDC_STOP));
    w.SendMessage(WM_COMMAND, IDC_STOP, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowTest, TimersFireWithTheirIdsAndNeverFasterThanTheMinimum) {
    Recorder w;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    w.clock.start();
    EXPECT_EQ(w.SetTimer(4096, 1), 4096u); // a 1 ms request runs at the 15 ms minimum
    QElapsedTimer wait;
    wait.start();
    while (w.ticks.size() < 8 && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_GE(w.ticks.size(), 8u);
    for (UINT_PTR id : w.ticks)
        EXPECT_EQ(id, 4096u);
    for (size_t i = 1; i < w.tickTimes.size(); ++i)
        EXPECT_GE(w.tickTimes[i] - w.tickTimes[i - 1], 15'000'000) << "tick " << i;
    EXPECT_TRUE(w.KillTimer(4096));
    EXPECT_FALSE(w.KillTimer(4096));
    const size_t seen = w.ticks.size();
    wait.restart();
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
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const auto ones = std::count(w.ticks.begin(), w.ticks.end(), 1u);
    const auto twos = std::count(w.ticks.begin(), w.ticks.end(), 2u);
    EXPECT_GT(ones, twos);
    EXPECT_GE(twos, 1);
    EXPECT_EQ(ones + twos, static_cast<long>(w.ticks.size()));
}

TEST_F(WindowTest, DialogTemplateControlsSitAtTheirConvertedPositions) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PLAYER, nullptr));
    EXPECT_EQ(dlg.GetBaseUnits().cx, 6);
    EXPECT_EQ(dlg.GetBaseUnits().cy, 12);
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 431, 260)); // 287 x 173 dialog units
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
        dlg.ScreenToClient(&rc);
        EXPECT_EQ(rc, e.rect) << e.id;
        EXPECT_EQ(!c->GetSafeHwnd()->isHidden(), e.visible) << e.id;
        EXPECT_EQ(c->GetWindowText(), e.text) << e.id;
    }
    EXPECT_TRUE(dlg.IsWindowVisible()); // template 102 is WS_VISIBLE
}

class BoundDialog : public CDialog {
  public:
    CButton m_btnAdd;
    CStatic m_stcHidden;
    int clicks = 0;
    BoundDialog() { MapCommand(IDC_ADD, &BoundDialog::OnAdd); }

  protected:
    void DoDataExchange() override { DDX_Control(IDC_ADD, m_btnAdd); }
    void OnAdd() { ++clicks; }
};

TEST_F(WindowTest, BoundControlsTakeTheTemplatePlaceAndClicksReachTheOwner) {
    BoundDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PLAYLIST, nullptr));
    EXPECT_FALSE(dlg.IsWindowVisible()); // template 194 is not WS_VISIBLE
    dlg.ShowWindow(SW_SHOW);
    ASSERT_EQ(dlg.GetDlgItem(IDC_ADD), &dlg.m_btnAdd);
    CRect rc;
    dlg.m_btnAdd.GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(113, 330, 113 + 45, 330 + 24)); // (75, 220) 30 x 16 dialog units
    EXPECT_EQ(dlg.m_btnAdd.GetWindowText(), "+");
    EXPECT_EQ(dlg.m_btnAdd.GetDlgCtrlID(), static_cast<UINT>(IDC_ADD));
    EXPECT_FALSE(dlg.GetDlgItem(IDC_MIN)->IsWindowVisible()); // hidden in the template

    QWidget* w = dlg.m_btnAdd.GetSafeHwnd();
    const QPointF inside(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, inside, w->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, w->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    EXPECT_EQ(dlg.clicks, 0);
    QApplication::sendEvent(w, &release);
    EXPECT_EQ(dlg.clicks, 1);
    // A press that ends outside the button is no click.
    const QPointF outside(-20, 5);
    QMouseEvent press2(QEvent::MouseButtonPress, inside, w->mapToGlobal(inside), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QMouseEvent away(QEvent::MouseButtonRelease, outside, w->mapToGlobal(outside), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press2);
    QApplication::sendEvent(w, &away);
    EXPECT_EQ(dlg.clicks, 1);
    ReleaseCapture();
}

TEST_F(WindowTest, PlacementOpacityAndTopMost) {
    CWnd w;
    ASSERT_TRUE(
        w.Create(nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(200, 200, 562, 386), nullptr, 0));
    CRect rc;
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(200, 200, 562, 386));
    w.MoveWindow(210, 220, 362, 186);
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(210, 220, 572, 406));
    POINT p{5, 6};
    w.ClientToScreen(&p);
    EXPECT_EQ(p.x, 215);
    EXPECT_EQ(p.y, 226);
    w.ScreenToClient(&p);
    EXPECT_EQ(p.x, 5);
    SetWindowAlpha(&w, 230);
    EXPECT_EQ(w.GetAlpha(), 230);
    EXPECT_TRUE(w.GetExStyle() & WS_EX_LAYERED);
    EXPECT_DOUBLE_EQ(w.GetSafeHwnd()->windowOpacity(), 230 / 255.0);
    EXPECT_FALSE(w.IsTopMost());
    w.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(w.IsTopMost());
    EXPECT_TRUE(w.IsWindowVisible());
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc.left, 210);
    w.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(w.IsTopMost());
}

TEST_F(WindowTest, DroppedFilesArriveAsPaths) {
    Recorder w;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    w.DragAcceptFiles(TRUE);
    QMimeData md;
    md.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.mp3")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/歌曲 list.M3U")),
                QUrl(QStringLiteral("https://example.com/remote.mp3"))});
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
    const QImage shot = parent.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, 0x0A141Eu); // RGB(10, 20, 30) as 0xRRGGBB
    EXPECT_EQ(shot.pixel(15, 15) & 0xFFFFFF, 0x0A141Eu) << "the child shows the parent's pixels";
    EXPECT_GE(parent.paints, 1);
    // A DC on the parent reads what it shows; drawing through it shows at once.
    {
        CClientDC dc(&parent);
        EXPECT_EQ(dc.GetPixel(1, 1), RGB(10, 20, 30));
        dc.FillSolidRect(0, 0, 5, 5, RGB(200, 0, 0));
    }
    const int before = parent.paints;
    const QImage shot2 = parent.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(shot2.pixel(1, 1) & 0xFFFFFF, 0xC80000u);
    EXPECT_EQ(parent.paints, before) << "a client DC does not ask for OnPaint";
    parent.colour = RGB(0, 0, 255);
    parent.Invalidate();
    const QImage shot3 = parent.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(shot3.pixel(1, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetDlgItem(5), &child);
    EXPECT_EQ(CWnd::FromHandle(child.GetSafeHwnd()), &child);
}

TEST_F(WindowTest, DestroyingAParentLeavesChildObjectsWithoutWindows) {
    auto* parent = new CWnd;
    ASSERT_TRUE(parent->Create(nullptr, "p", WS_POPUP, CRect(0, 0, 60, 40), nullptr, 0));
    Recorder child;
    ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD, CRect(0, 0, 5, 5), parent, 1));
    child.SetTimer(1, 15);
    delete parent;
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(child.PostMessage(WM_PLAYLIST_PLAY));
    PumpWaitingMessages();
    EXPECT_TRUE(child.ticks.empty());
}

} // namespace
