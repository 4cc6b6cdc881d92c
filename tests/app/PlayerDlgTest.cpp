// The main window in the process, on the offscreen platform, without a sound server (so
// every start fails, as on a machine where nothing can play): its skin and layout, the
// marks of menu 157, dropped files, the transport's edge cases (failed starts passed over and
// stopping after as many as rows, Stop of whichever engine exists, Play without a current
// file, Previous from past the end, the index following a dragged track), Enter and
// Escape, and the About windows.
#include "../platform/GuiTest.h"
#include "TempFolder.h"

#include "app/AboutDlg.h"
#include "app/PlayerDlg.h"
#include "playlist/Globals.h"
#include "playlist/PlayListBox.h"
#include "playlist/PlayListDlg.h"
#include "res/ResourceIds.h"

#include <QKeyEvent>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using testsupport::TempFolder;

namespace {

class PlayerDlgTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No sound server answers: every start fails.
        setenv("PULSE_SERVER", "unix:/nonexistent/melodeck-test-socket", 1);
        testsupport::GuiApp();
    }
    void SetUp() override {
        g_arrPlayList.clear();
        g_strCurrentFile.clear();
        g_nCurrentIndex = 0;
        g_strBaseDir = m_dir.Path();
        m_dlg = std::make_unique<CPlayerDlg>();
        ASSERT_TRUE(m_dlg->Create(IDD_PLAYER, nullptr));
        m_dlg->ShowWindow(SW_SHOW);
        PumpWaitingMessages();
    }
    void TearDown() override {
        m_dlg.reset();
        CAboutDlg::CloseAll();
    }
    CPlayListBox& Box() { return *m_dlg->GetListBox(); }
    void Poll() { m_dlg->SendMessage(WM_TIMER, CPlayerDlg::kPollTimer, 0); }
    // A copy of a fixture in the test's folder.
    std::string Copy(const std::string& fixture, const std::string& name) {
        testsupport::WriteFile(
            m_dir / name, testsupport::ReadFile(std::string(MELODECK_FIXTURES) + "/" + fixture));
        return m_dir / name;
    }
    static CRect Placed(CWnd* w) {
        QWidget* q = w->GetSafeHwnd();
        return CRect(q->x(), q->y(), q->x() + q->width(), q->y() + q->height());
    }

    TempFolder m_dir;
    std::unique_ptr<CPlayerDlg> m_dlg;
};

TEST_F(PlayerDlgTest, SkinControlsSitWhereTheLayoutPutsThem) {
    EXPECT_EQ(m_dlg->GetWindowText(), "Melodeck");
    CRect rc;
    m_dlg->GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(200, 200, 562, 386));
    struct Place {
        int id;
        CRect rect;
    };
    const Place places[] = {
        {IDC_MENU, CRect(3, 3, 31, 20)},
        {IDC_MIN, CRect(261, 3, 289, 20)},
        {IDC_BOX, CRect(289, 3, 315, 20)},
        {IDC_CLOSE, CRect(315, 3, 358, 20)},
        {IDC_PREV, CRect(137, 164, 153, 180)},
        {IDC_PLAY, CRect(161, 164, 177, 180)},
        {IDC_STOP, CRect(184, 164, 200, 180)},
        {IDC_NEXT, CRect(211, 164, 227, 180)},
        {int(ID_SHOW_PLAYLIST), CRect(335, 170, 351, 184)},
        {IDC_SEEK, CRect(4, 152, 274, 159)},
        {IDC_VOLUME, CRect(290, 149, 358, 162)},
        {IDC_DISPLAY, CRect(5, 25, 355, 108)},
    };
    for (const Place& p : places) {
        CWnd* w = m_dlg->GetDlgItem(p.id);
        ASSERT_NE(w, nullptr) << p.id;
        EXPECT_EQ(Placed(w), p.rect) << p.id;
    }
    EXPECT_FALSE(m_dlg->GetDlgItem(IDC_EQ)->IsWindowVisible());
    // The spectrum view keeps the panel's template size (234 x 61 dialog units).
    CRect view;
    m_dlg->GetSpectrum().GetClientRect(&view);
    EXPECT_EQ(view.Width(), 351);
    EXPECT_EQ(view.Height(), 92);
    EXPECT_EQ(m_dlg->GetSeekPos(), 0);
    EXPECT_EQ(m_dlg->GetTimeText(), "00:00");
    // The playlist window below it, 196 pixels down.
    m_dlg->GetPlayListDlg()->GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(200, 396, 562, 758));

    // The time is drawn in its red at (8, 113).
    const QImage* s = m_dlg->Surface();
    ASSERT_NE(s, nullptr);
    int red = 0;
    for (int y = 113; y < 147; ++y)
        for (int x = 8; x < 98; ++x)
            red += s->pixel(x, y) == qRgb(200, 50, 50);
    EXPECT_GT(red, 50);
}

TEST_F(PlayerDlgTest, MenuMarksForEachPlaceTheMenuOpensFrom) {
    struct Case {
        int mode, topMost, shown;
        CPlayerDlg::MenuSource source;
        UINT checked[3]; // 0 ends the list
    };
    using S = CPlayerDlg;
    const Case cases[] = {
        {0, 0, 1, S::kFromMenuButton, {ID_MODE_REPEAT_ONE, ID_SHOW_PLAYLIST, 0}},
        {1, 1, 0, S::kFromRightClick, {ID_MODE_SEQUENTIAL, ID_TOPMOST, 0}},
        {2, 1, 1, S::kFromTray, {ID_MODE_RANDOM, ID_TOPMOST, 0}},
        {7, 0, 0, S::kFromMenuButton, {0}},
    };
    const UINT all[] = {ID_MODE_REPEAT_ONE, ID_MODE_SEQUENTIAL, ID_MODE_RANDOM, ID_TOPMOST,
                        ID_SHOW_PLAYLIST};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_dlg->SetPlayMode(c.mode);
        if (m_dlg->GetTopMost() != c.topMost)
            m_dlg->SendMessage(WM_COMMAND, ID_TOPMOST, 0);
        if (m_dlg->IsPlayListShown() != (c.shown == 1)) {
            g_bFading = 0;
            m_dlg->SendMessage(WM_COMMAND, ID_SHOW_PLAYLIST, 0);
        }
        CMenuKit menu;
        m_dlg->PrepareMainMenu(menu, c.source);
        for (UINT id : all) {
            bool want = false;
            for (UINT k : c.checked)
                want = want || k == id;
            EXPECT_EQ(menu.GetMenuState(id, MF_BYCOMMAND) == MF_CHECKED, want) << id;
        }
    }
}

TEST_F(PlayerDlgTest, DroppedFilesAreFilteredListsLoadedAndNothingPlays) {
    const std::string a = Copy("mp3/stereo-44100-128k.mp3", "a.MP3");
    const std::string wav = Copy("media/tone-440-3s.wav", "tone.wav");
    testsupport::WriteFile(m_dir / "b.txt", "text");
    testsupport::WriteFile(m_dir / "c.m3u", "#EXTM3U\n" + wav + "\n");
    int rowChanges = 0;
    m_dlg->SetChangeListener(
        [&](CPlayerDlg::Change c) { rowChanges += c == CPlayerDlg::Change::kRows; });
    DropFiles drop{{a, m_dir / "b.txt", m_dir / "c.m3u"}};
    m_dlg->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
    EXPECT_EQ(g_arrPlayList, (std::vector<std::string>{a, wav}));
    EXPECT_EQ(rowChanges, 1) << "one drop, one change of the rows, lists and all";
    EXPECT_EQ(Box().GetCount(), 2);
    EXPECT_EQ(g_nCurrentIndex, 0);
    EXPECT_EQ(g_strCurrentFile, a);
    EXPECT_EQ(Box().GetCurSel(), 0);
    EXPECT_FALSE(m_dlg->IsPlaying());
    EXPECT_EQ(m_dlg->GetEngine(), CPlayerDlg::kNoEngine);
    m_dlg->SetChangeListener({});
}

TEST_F(PlayerDlgTest, OpenedFilesAppendInOrderListsAsListsAndTheFirstPlays) {
    std::vector<CPlayerDlg::Change> changes;
    m_dlg->SetChangeListener([&](CPlayerDlg::Change c) { changes.push_back(c); });
    auto rowChanges = [&] {
        return std::count(changes.begin(), changes.end(), CPlayerDlg::Change::kRows);
    };
    EXPECT_FALSE(m_dlg->HasVolumeRange());
    const std::string a = Copy("mp3/stereo-44100-128k.mp3", "a.mp3");
    const std::string b = Copy("mp3/mono-44100-64k.mp3", "b.mp3");
    const std::string wav = Copy("media/tone-440-3s.wav", "tone.wav");
    testsupport::WriteFile(m_dir / "list.m3u", "#EXTM3U\n" + wav + "\n" + a + "\n");
    m_dlg->AddFiles({a});
    EXPECT_EQ(rowChanges(), 1);
    changes.clear();
    m_dlg->OpenFiles({m_dir / "list.m3u", b});
    EXPECT_EQ(g_arrPlayList, (std::vector<std::string>{a, wav, a, b}));
    EXPECT_EQ(rowChanges(), 1);
    EXPECT_EQ(g_nCurrentIndex, 1);
    EXPECT_EQ(g_strCurrentFile, wav);
    EXPECT_TRUE(m_dlg->IsPlaying());
    EXPECT_TRUE(m_dlg->HasVolumeRange());
    EXPECT_NE(std::find(changes.begin(), changes.end(), CPlayerDlg::Change::kState), changes.end());
    changes.clear();
    m_dlg->SetPlayMode(2);
    EXPECT_EQ(changes, std::vector<CPlayerDlg::Change>{CPlayerDlg::Change::kState});
    changes.clear();
    m_dlg->OpenFiles({m_dir / "missing.m3u"}); // nothing added: no change, nothing plays
    EXPECT_EQ(rowChanges(), 0);
    EXPECT_EQ(g_nCurrentIndex, 1);
    m_dlg->SetChangeListener({});
}

TEST_F(PlayerDlgTest, FailedStartsArePassedOverAndAsManyAsRowsStop) {
    m_dlg->AddFiles({Copy("mp3/stereo-44100-128k.mp3", "a.mp3")});
    Box().AddTrack(Copy("media/tone-440-3s.wav", "b.wav"));
    Box().AddTrack(m_dir / "missing.mp3");
    m_dlg->OnPlay();
    EXPECT_TRUE(m_dlg->IsPlaying());
    EXPECT_EQ(m_dlg->GetFailedStarts(), 1);
    Poll();
    EXPECT_EQ(g_nCurrentIndex, 1);
    EXPECT_EQ(m_dlg->GetEngine(), CPlayerDlg::kMediaEngine);
    Poll();
    EXPECT_EQ(g_nCurrentIndex, 2);
    EXPECT_TRUE(m_dlg->IsPlaying());
    EXPECT_EQ(m_dlg->GetFailedStarts(), 3);
    Poll();
    EXPECT_FALSE(m_dlg->IsPlaying());
    EXPECT_EQ(m_dlg->GetEngine(), CPlayerDlg::kNoEngine);
    EXPECT_EQ(m_dlg->GetTimeText(), "00:00");
    EXPECT_EQ(m_dlg->GetSeekPos(), 0);
    Poll();
    EXPECT_EQ(g_nCurrentIndex, 2) << "a stopped player does not move on";
}

TEST_F(PlayerDlgTest, StopStopsWhicheverEngineExists) {
    m_dlg->AddFiles({Copy("mp3/stereo-44100-128k.mp3", "a.mp3")});
    m_dlg->OnPlay();
    ASSERT_EQ(m_dlg->GetEngine(), CPlayerDlg::kMp3Engine);
    EXPECT_EQ(m_dlg->GetVolumeMin(), 0);
    EXPECT_EQ(m_dlg->GetVolumeMax(), 65535);
    // The current file changed to another kind (a drop would do it) while the MP3 engine
    // still exists.
    g_strCurrentFile = m_dir / "other.wav";
    m_dlg->SendMessage(WM_COMMAND, IDC_STOP, 0);
    EXPECT_EQ(m_dlg->GetEngine(), CPlayerDlg::kNoEngine);
    EXPECT_FALSE(m_dlg->IsPlaying());
}

TEST_F(PlayerDlgTest, PlayWithoutACurrentFilePlaysTheFocusRowOrTheFirst) {
    Box().AddTrack(Copy("media/tone-440-3s.wav", "a.wav"));
    Box().AddTrack(Copy("media/tone-440-3s.wav", "b.wav"));
    ASSERT_TRUE(g_strCurrentFile.empty());
    Box().SetCurSel(-1);
    m_dlg->SendMessage(WM_PLAYLIST_PLAY, 0, 0);
    EXPECT_TRUE(m_dlg->IsPlaying());
    EXPECT_EQ(g_nCurrentIndex, 0);
    EXPECT_EQ(g_strCurrentFile, m_dir / "a.wav");
    EXPECT_EQ(m_dlg->GetVolumeMin(), -10000);
    EXPECT_EQ(m_dlg->GetVolumeMax(), 0);
    Box().SetCurSel(1);
    m_dlg->OnPlay();
    EXPECT_EQ(g_nCurrentIndex, 1);
    EXPECT_EQ(Box().GetCurrentTrack(), 1);
}

TEST_F(PlayerDlgTest, PreviousBringsAnIndexPastTheEndBackAndTheIndexFollowsADrag) {
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
        Box().AddTrack(Copy("media/tone-440-3s.wav", name));
    m_dlg->SetPlayMode(1);
    g_nCurrentIndex = 7; // rows were deleted under it
    m_dlg->OnPrev();
    EXPECT_EQ(g_nCurrentIndex, 3);
    g_nCurrentIndex = 7;
    m_dlg->OnNext();
    EXPECT_EQ(g_nCurrentIndex, 0);

    // Dragging the playing row 1 down to row 3: the index goes with it.
    m_dlg->OnNext();
    ASSERT_EQ(g_nCurrentIndex, 1);
    CPlayList& rows = Box().Model();
    rows.SetCurSel(1);
    ASSERT_FALSE(rows.OnPress(1, false));
    rows.BeginDrag();
    rows.DragTo(3);
    rows.OnRelease(3);
    EXPECT_EQ(g_nCurrentIndex, 3);
    EXPECT_EQ(g_arrPlayList[3], m_dir / "b.wav");
    m_dlg->OnNext();
    EXPECT_EQ(g_strCurrentFile, m_dir / "a.wav");
}

TEST_F(PlayerDlgTest, EnterPlaysAndEscapeDoesNothingNeitherCloses) {
    Box().AddTrack(Copy("media/tone-440-3s.wav", "a.wav"));
    QWidget* w = m_dlg->GetSafeHwnd();
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        PumpWaitingMessages();
        ASSERT_NE(m_dlg->GetSafeHwnd(), nullptr);
        EXPECT_TRUE(m_dlg->IsWindowVisible());
    }
    EXPECT_TRUE(m_dlg->IsPlaying()) << "Enter is the Play accelerator";
    QKeyEvent stop(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(w, &stop);
    EXPECT_FALSE(m_dlg->IsPlaying());
}

TEST_F(PlayerDlgTest, EveryAboutChoiceOpensAnotherWindow) {
    for (int i = 0; i < 3; ++i)
        m_dlg->SendMessage(WM_COMMAND, ID_ABOUT, 0);
    EXPECT_EQ(CAboutDlg::OpenCount(), 3);
    CAboutDlg* about = CAboutDlg::Open();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->GetAddress(), "mdk@example.com");
    EXPECT_FALSE(about->GetLabel().IsHovering());
    about->SendMessage(WM_COMMAND, IDCANCEL, 0); // closing frees it
    PumpWaitingMessages();
    EXPECT_EQ(CAboutDlg::OpenCount(), 3);
    CAboutDlg::CloseAll();
    EXPECT_EQ(CAboutDlg::OpenCount(), 0);
}

} // namespace
