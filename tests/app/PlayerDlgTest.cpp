// The main window in the process, on the offscreen platform, without a sound server (so
// every start fails, as on a machine where nothing can play): its skin and layout, the
// marks of menu 157, dropped files (on either window), the transport's edge cases (failed
// starts passed over and stopping after as many as rows, Stop of whichever engine exists,
// Play without a current file, Previous from past the end, the index following a dragged
// track), what the play order does to the selection, Next after Stop, the order after the
// playing row is deleted, additions while a track plays, the random order's generator, the
// volume slider's keys and scale, Enter and Escape, the About windows, and the session
// file (the list coming back marked at its position, row changes written), and the start's
// order (the main window shown before the playlist window and the session are made).
#include "../platform/GuiTest.h"
#include "TempFolder.h"

#include "app/AboutDlg.h"
#include "app/PlayerDlg.h"
#include "app/Session.h"
#include "playlist/Globals.h"
#include "playlist/PlayListBox.h"
#include "playlist/PlayListDlg.h"
#include "playlist/ProcessState.h"
#include "res/ResourceIds.h"

#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
        ResetProcessState();
        g_strBaseDir = m_dir.Path();
        m_dlg = std::make_unique<CPlayerDlg>();
        ASSERT_TRUE(m_dlg->Create(IDD_PLAYER, nullptr));
        m_dlg->ShowWindow(SW_SHOW);
        PumpWaitingMessages();
    }
    void TearDown() override {
        m_dlg.reset();
        CAboutDlg::CloseAll();
        ResetProcessState();
    }
    CPlayListBox& Box() { return *m_dlg->GetListBox(); }
    // A window of its own, not yet created, that keeps the session, as the program's does.
    void RemakeKeepingTheSession() {
        m_dlg.reset();
        ResetProcessState();
        g_strBaseDir = m_dir.Path();
        m_dlg = std::make_unique<CPlayerDlg>();
        m_dlg->UseSession(true);
    }
    // A framework track's start ends on a thread of its own and is posted to the window:
    // handles posted messages until the start's result has arrived.
    void Settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (m_dlg->IsStarting() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            PumpWaitingMessages();
        }
    }
    void Poll() {
        Settle();
        m_dlg->SendMessage(WM_TIMER, CPlayerDlg::kPollTimer, 0);
    }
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

TEST_F(PlayerDlgTest, DroppedFilesOfEveryPlayableTypeOnEitherWindowListsLoadedNothingPlays) {
    const std::string a = Copy("mp3/stereo-44100-128k.mp3", "a.MP3");
    const std::string wav = Copy("media/tone-440-3s.wav", "tone.wav");
    testsupport::WriteFile(m_dir / "b.txt", "text");
    testsupport::WriteFile(m_dir / "c.m3u", "#EXTM3U\n" + wav + "\n");
    // Every type of the Add File dialog, in the order dropped; a path with "." and ".."
    // parts is kept in its normal form.
    const std::vector<std::string> types = {m_dir / "d.WAV", m_dir / "e.mid", m_dir / "f.wma",
                                            m_dir / "g.mp2", m_dir / "h.Mp1", m_dir / "i.rmi",
                                            m_dir / "j.midi"};
    struct Target {
        const char* name;
        CWnd* window;
    };
    const Target targets[] = {{"main window", m_dlg.get()},
                              {"playlist window", m_dlg->GetPlayListDlg()}};
    std::vector<std::string> expected;
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        int rowChanges = 0;
        m_dlg->SetChangeListener(
            [&](CPlayerDlg::Change c) { rowChanges += c == CPlayerDlg::Change::kRows; });
        DropFiles drop{{a, m_dir / "b.txt", m_dir / "c.m3u"}};
        drop.paths.insert(drop.paths.end(), types.begin(), types.end());
        drop.paths.push_back(m_dir.Path() + "/./sub/../k.wav");
        t.window->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
        expected.insert(expected.end(), {a, wav});
        expected.insert(expected.end(), types.begin(), types.end());
        expected.push_back(m_dir / "k.wav");
        EXPECT_EQ(g_arrPlayList, expected) << "the rows appended";
        EXPECT_EQ(rowChanges, 1) << "one drop, one change of the rows, lists and all";
        EXPECT_EQ(Box().GetCount(), int(expected.size()));
        EXPECT_EQ(g_nCurrentIndex, 0);
        EXPECT_EQ(g_strCurrentFile, a);
        EXPECT_EQ(Box().GetCurSel(), 0);
        EXPECT_FALSE(m_dlg->IsPlaying());
        EXPECT_EQ(m_dlg->GetEngine(), CPlayerDlg::kNoEngine);
        m_dlg->SetChangeListener({});
    }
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
    Settle();
    EXPECT_EQ(m_dlg->GetFailedStarts(), 1);
    Poll();
    EXPECT_EQ(g_nCurrentIndex, 1);
    EXPECT_EQ(m_dlg->GetEngine(), CPlayerDlg::kMediaEngine);
    Poll();
    EXPECT_EQ(g_nCurrentIndex, 2);
    EXPECT_TRUE(m_dlg->IsPlaying());
    Settle();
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
    EXPECT_EQ(m_dlg->GetVolumeMin(), 0) << "one scale for every engine";
    EXPECT_EQ(m_dlg->GetVolumeMax(), 65535);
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

// Rows t0.wav ... t{n-1}.wav (missing files: every start fails, the order still runs).
std::vector<std::string> AddMissingRows(CPlayListBox& box, const TempFolder& dir, int n) {
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i) {
        paths.push_back(dir / ("t" + std::to_string(i) + ".wav"));
        box.AddTrack(paths.back());
    }
    return paths;
}

TEST_F(PlayerDlgTest, TheOrderMovesThePlayingMarkAndLeavesTheUsersSelection) {
    AddMissingRows(Box(), m_dir, 60);
    m_dlg->SetPlayMode(1);
    Box().SetCurSel(0);
    m_dlg->OnPlay(); // a double-click on row 0
    ASSERT_EQ(Box().GetCurrentTrack(), 0);
    // A list nobody touched: the selection goes with the playing row.
    m_dlg->OnNext();
    EXPECT_EQ(Box().GetCurrentTrack(), 1);
    EXPECT_EQ(Box().Model().GetSelItems(), std::vector<int>{1});
    // The user clicks row 8: the next track, started by a key, the end of the track or a
    // failed start passed over, leaves it selected.
    Box().SetCurSel(8);
    m_dlg->OnNext();
    Poll(); // the start failed: the poll moves on
    EXPECT_EQ(Box().GetCurrentTrack(), 3);
    EXPECT_EQ(g_nCurrentIndex, 3);
    EXPECT_EQ(Box().Model().GetSelItems(), std::vector<int>{8});
    EXPECT_EQ(Box().GetCurSel(), 8);
    m_dlg->OnPrev();
    EXPECT_EQ(Box().GetCurrentTrack(), 2);
    EXPECT_EQ(Box().Model().GetSelItems(), std::vector<int>{8});
    // Repeat one restarts the track without taking the selection.
    m_dlg->SetPlayMode(0);
    m_dlg->OnNext();
    EXPECT_EQ(Box().GetCurrentTrack(), 2);
    EXPECT_EQ(Box().Model().GetSelItems(), std::vector<int>{8});
    // Nothing selected: the selection follows again.
    m_dlg->SetPlayMode(1);
    Box().Model().SetSel(-1, false);
    m_dlg->OnNext();
    EXPECT_EQ(Box().Model().GetSelItems(), std::vector<int>{3});
    // A playing row off screen is scrolled into view; the selection stays where it was.
    Box().SetCurSel(5);
    Box().SetTopIndex(0);
    g_nCurrentIndex = 48;
    m_dlg->OnNext();
    ASSERT_EQ(Box().GetCurrentTrack(), 49);
    CRect rc;
    Box().GetClientRect(&rc);
    const int top = Box().GetTopIndex();
    EXPECT_LE(top, 49);
    EXPECT_GE(top + rc.Height() / Box().GetItemHeight(), 49);
    EXPECT_EQ(Box().Model().GetSelItems(), std::vector<int>{5});
    // Play is the user's choice: the focus row plays and becomes the selection alone.
    m_dlg->OnPlay();
    EXPECT_EQ(Box().GetCurrentTrack(), 5);
    EXPECT_EQ(Box().Model().GetSelItems(), std::vector<int>{5});
}

TEST_F(PlayerDlgTest, NextAndPreviousAfterStopPlayAsPlayDoes) {
    AddMissingRows(Box(), m_dir, 4);
    m_dlg->SetPlayMode(1);
    Box().SetCurSel(0);
    m_dlg->OnPlay();
    QKeyEvent stop(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(m_dlg->GetSafeHwnd(), &stop);
    ASSERT_FALSE(m_dlg->IsPlaying());
    for (UINT command : {UINT(IDC_NEXT), UINT(IDC_PREV)}) {
        SCOPED_TRACE(command);
        m_dlg->OnStop();
        std::vector<CPlayerDlg::Change> changes;
        m_dlg->SetChangeListener([&](CPlayerDlg::Change c) { changes.push_back(c); });
        const int before = g_nCurrentIndex;
        m_dlg->SendMessage(WM_COMMAND, command, 0);
        EXPECT_TRUE(m_dlg->IsPlaying());
        Settle();
        EXPECT_EQ(m_dlg->GetFailedStarts(), 1) << "a stop began the count again";
        EXPECT_NE(std::find(changes.begin(), changes.end(), CPlayerDlg::Change::kState),
                  changes.end());
        // The poll follows it: the failed start is passed over.
        const int started = g_nCurrentIndex;
        EXPECT_NE(started, before);
        Poll();
        EXPECT_EQ(g_nCurrentIndex, (started + 1) % 4);
        m_dlg->SetChangeListener({});
    }
}

struct DeletePlayingCase {
    const char* name;
    int playing;
    bool forward;
    const char* expected;
};

TEST_F(PlayerDlgTest, DeletingThePlayingRowKeepsTheOrderOnTheRowThatFollowed) {
    const DeletePlayingCase cases[] = {
        {"next after a middle row", 1, true, "tune.wav"},
        {"previous after a middle row", 1, false, "t440.wav"},
        {"next after the last row", 3, true, "t440.wav"},
        {"previous after the last row", 3, false, "tune.wav"},
        {"next after the first row", 0, true, "t660.wav"},
        {"previous after the first row", 0, false, "t880.wav"},
    };
    for (const DeletePlayingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Box().SendMessage(WM_COMMAND, ID_DELETE_ALL, 0);
        for (const char* name : {"t440.wav", "t660.wav", "tune.wav", "t880.wav"})
            Box().AddTrack(m_dir / name);
        m_dlg->SetPlayMode(1);
        Box().SetCurSel(c.playing);
        m_dlg->OnPlay();
        Box().SendMessage(WM_COMMAND, ID_DELETE_SELECTED, 0);
        ASSERT_EQ(Box().GetCount(), 3);
        if (c.forward)
            Poll(); // the track's end (here its failed start) moves on
        else
            m_dlg->OnPrev();
        EXPECT_EQ(g_strCurrentFile, m_dir / c.expected);
        // From there the order runs as before.
        m_dlg->OnNext();
        m_dlg->OnPrev();
        EXPECT_EQ(g_strCurrentFile, m_dir / c.expected);
    }
}

TEST_F(PlayerDlgTest, AddingRowsWhileATrackPlaysKeepsItCurrent) {
    const std::vector<std::string> rows = AddMissingRows(Box(), m_dir, 6);
    m_dlg->SetPlayMode(1);
    Box().SetCurSel(5);
    m_dlg->OnPlay();
    testsupport::WriteFile(m_dir / "list.m3u", "#EXTM3U\n" + (m_dir / "l.wav") + "\n");
    mkdir((m_dir / "folder").c_str(), 0755);
    testsupport::WriteFile(m_dir / "folder/f.mp3", "");
    struct Addition {
        const char* name;
        std::function<void()> add;
    };
    const Addition additions[] = {
        {"drop", [&] { m_dlg->AddFiles({m_dir / "x.mp3"}); }},
        {"added files",
         [&] {
             Box().AddFiles({m_dir / "y.wav", m_dir / "z.wav"});
         }},
        {"added folder", [&] { Box().AddFolder(m_dir / "folder"); }},
        {"list", [&] { Box().LoadM3U(m_dir / "list.m3u"); }},
    };
    for (const Addition& a : additions) {
        SCOPED_TRACE(a.name);
        const int count = Box().GetCount();
        a.add();
        EXPECT_GT(Box().GetCount(), count);
        EXPECT_EQ(g_nCurrentIndex, 5);
        EXPECT_EQ(g_strCurrentFile, rows[5]);
    }
    m_dlg->OnNext();
    EXPECT_EQ(g_strCurrentFile, m_dir / "x.mp3") << "the row after the playing one";
    // With nothing playing an addition makes row 0 current, as it always did.
    m_dlg->OnStop();
    m_dlg->AddFiles({m_dir / "w.mp3"});
    EXPECT_EQ(g_nCurrentIndex, 0);
    EXPECT_EQ(g_strCurrentFile, rows[0]);
}

TEST_F(PlayerDlgTest, RandomOrderDrawsFromTheGeneratorItIsGiven) {
    AddMissingRows(Box(), m_dir, 5);
    m_dlg->SetPlayMode(2);
    const std::vector<int> draws = {7, 3, 12, 4};
    size_t next = 0;
    m_dlg->SetRandomDraw([&] { return draws[next++ % draws.size()]; });
    std::vector<int> rows;
    for (int i = 0; i < 4; ++i) {
        i % 2 ? m_dlg->OnPrev() : m_dlg->OnNext();
        rows.push_back(g_nCurrentIndex);
    }
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 2, 4}));
}

TEST_F(PlayerDlgTest, RandomOrderDiffersBetweenRuns) {
    // Each window is a run of the program with its own seed: 30 picks of 200 rows alike
    // would be one chance in 10^69.
    std::vector<std::vector<int>> runs;
    for (int run = 0; run < 2; ++run) {
        if (run > 0) {
            m_dlg.reset();
            ResetProcessState();
            g_strBaseDir = m_dir.Path();
            m_dlg = std::make_unique<CPlayerDlg>();
            ASSERT_TRUE(m_dlg->Create(IDD_PLAYER, nullptr));
        }
        AddMissingRows(Box(), m_dir, 200);
        m_dlg->SetPlayMode(2);
        runs.emplace_back();
        for (int i = 0; i < 30; ++i) {
            m_dlg->OnNext();
            runs.back().push_back(g_nCurrentIndex);
        }
    }
    EXPECT_NE(runs[0], runs[1]);
}

TEST_F(PlayerDlgTest, OneVolumeForEveryEngineAndTheKeysSetIt) {
    Box().AddTrack(m_dir / "a.wav");
    Box().AddTrack(m_dir / "b.mp3");
    m_dlg->SetPlayMode(1);
    Box().SetCurSel(0);
    m_dlg->OnPlay();
    Settle(); // the start's own change is not one of the keys'
    ASSERT_TRUE(m_dlg->HasVolumeRange());
    m_dlg->SetVolume(32768); // as a drag does
    EXPECT_EQ(m_dlg->GetTrackVolume(), 32768);
    CWnd* slider = m_dlg->GetDlgItem(IDC_VOLUME);
    ASSERT_NE(slider, nullptr);
    const std::pair<int, int> keys[] = {
        {Qt::Key_End, 65535}, {Qt::Key_PageUp, 65515}, {Qt::Key_Home, 0}, {Qt::Key_Right, 1}};
    for (const auto& [key, volume] : keys) {
        std::vector<CPlayerDlg::Change> changes;
        m_dlg->SetChangeListener([&](CPlayerDlg::Change c) { changes.push_back(c); });
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(slider->GetSafeHwnd(), &press);
        PumpWaitingMessages();
        EXPECT_EQ(m_dlg->GetVolume(), volume) << key;
        EXPECT_EQ(m_dlg->GetTrackVolume(), volume) << key << ": heard as the slider shows";
        EXPECT_EQ(changes, std::vector<CPlayerDlg::Change>{CPlayerDlg::Change::kState});
        m_dlg->SetChangeListener({});
    }
    // The next track, of the other engine, and the one after keep it.
    m_dlg->SetVolume(40000);
    for (CPlayerDlg::Engine engine : {CPlayerDlg::kMp3Engine, CPlayerDlg::kMediaEngine}) {
        m_dlg->OnNext();
        EXPECT_EQ(m_dlg->GetEngine(), engine);
        EXPECT_EQ(m_dlg->GetVolumeMin(), 0);
        EXPECT_EQ(m_dlg->GetVolumeMax(), 65535);
        EXPECT_EQ(m_dlg->GetVolume(), 40000);
        EXPECT_EQ(m_dlg->GetTrackVolume(), 40000);
    }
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

TEST_F(PlayerDlgTest, TheSessionComesBackMarkedWaitingAtItsPositionAndRowChangesAreWritten) {
    const std::string session = SessionPath(m_dir.Path());
    const std::string b = Copy("media/tone-440-3s.wav", "b.wav");
    testsupport::WriteFile(session, "#EXTM3U\r\n"
                                    "#MELODECK-CURRENT:index=1,position=12.345,state=paused\r\n"
                                    "#EXTINF:61,Gone\r\n" +
                                        m_dir / "gone.mp3" +
                                        "\r\n"
                                        "#EXTINF:20,Bee\r\n" +
                                        b + "\r\n");
    RemakeKeepingTheSession();
    ASSERT_TRUE(m_dlg->Create(IDD_PLAYER, nullptr));
    m_dlg->ShowWindow(SW_SHOW);
    PumpWaitingMessages();

    ASSERT_EQ(Box().GetCount(), 2);
    EXPECT_EQ(Box().GetTrackPath(0), m_dir / "gone.mp3"); // kept as any unplayable row
    EXPECT_EQ(Box().GetTrackTitle(1), "Bee");
    EXPECT_EQ(Box().GetCurrentTrack(), 1);
    EXPECT_EQ(m_dlg->GetCurrentIndex(), 1);
    EXPECT_EQ(m_dlg->GetCurrentFile(), b);
    EXPECT_EQ(Box().Model().GetSelCount(), 0);
    EXPECT_FALSE(m_dlg->IsPlaying());
    EXPECT_EQ(m_dlg->GetTimeText(), "00:12");
    EXPECT_DOUBLE_EQ(m_dlg->GetPosition(), 12.345);
    EXPECT_DOUBLE_EQ(m_dlg->GetResumePosition(), 12.345);
    EXPECT_EQ(m_dlg->GetSeekPos(), 617); // 12.345 s of the row's 20

    // A change of the rows is written a moment later, still waiting where it was: the row
    // above it deleted, it is row 0.
    Box().SetCurSel(0);
    Box().SendMessage(WM_COMMAND, ID_DELETE_SELECTED, 0);
    ASSERT_EQ(Box().GetCount(), 1);
    bool written = false;
    for (int i = 0; i < 100 && !written; ++i) {
        PumpWaitingMessages();
        written = testsupport::ReadFile(session).find("gone.mp3") == std::string::npos;
        if (!written)
            usleep(50 * 1000);
    }
    ASSERT_TRUE(written);
    const std::string text = testsupport::ReadFile(session);
    EXPECT_NE(text.find("\r\n#MELODECK-CURRENT:index=0,position=12.345,state=paused\r\n"),
              std::string::npos)
        << text;

    // Play starts the remembered track; nothing waits any more.
    Box().SetCurSel(-1);
    m_dlg->OnPlay();
    EXPECT_EQ(m_dlg->GetCurrentFile(), b);
    EXPECT_DOUBLE_EQ(m_dlg->GetResumePosition(), -1.0);
}

TEST_F(PlayerDlgTest, TheMainWindowIsShownFirstAndTheListAndSessionAreInBeforeTheLoopRuns) {
    const std::string b = Copy("media/tone-440-3s.wav", "b.wav");
    testsupport::WriteFile(SessionPath(m_dir.Path()),
                           "#EXTM3U\r\n"
                           "#MELODECK-CURRENT:index=0,position=75.5,state=paused\r\n"
                           "#EXTINF:90,Bee\r\n" +
                               b + "\r\n");
    RemakeKeepingTheSession();
    int calls = 0;
    bool mainShown = false, listThere = true;
    m_dlg->SetAfterMapRequest([&] {
        ++calls;
        mainShown = m_dlg->GetSafeHwnd()->isVisible();
        listThere = m_dlg->GetListBox() != nullptr;
    });
    ASSERT_TRUE(m_dlg->Create(IDD_PLAYER, nullptr));

    // The work waiting for the map request ran once, with the main window shown and before
    // the playlist window was built.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(mainShown);
    EXPECT_FALSE(listThere);
    // No event handled yet, and what the first paint draws is in place: the playlist window
    // shown, the session's row marked and the time where it stood.
    ASSERT_NE(m_dlg->GetListBox(), nullptr);
    EXPECT_TRUE(Box().GetSafeHwnd()->window()->isVisible());
    EXPECT_NE(Box().GetSafeHwnd()->window(), m_dlg->GetSafeHwnd());
    ASSERT_EQ(Box().GetCount(), 1);
    EXPECT_EQ(Box().GetCurrentTrack(), 0);
    EXPECT_EQ(m_dlg->GetTimeText(), "01:15");
    EXPECT_DOUBLE_EQ(m_dlg->GetResumePosition(), 75.5);
    PumpWaitingMessages();
    EXPECT_EQ(calls, 1);
}

} // namespace
