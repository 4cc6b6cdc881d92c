// CPlayerDlg: creation, initialisation, layout, painting, fades and dragging.
#include "app/PlayerDlg.h"

#include "app/Config.h"
#include "app/WindowPlacement.h"
#include "platform/ui/FirstShow.h"
#include "playlist/Globals.h"
#include "playlist/PlayListDlg.h"
#include "res/ResourceIds.h"
#include "skin/SkinBackground.h"

#include <QWidget>
#include <iterator>
#include <utility>

namespace {

constexpr COLORREF kGrey = RGB(179, 179, 179);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The visible skin buttons: place, hot and normal image with their transparent colours,
// and the repaint flag of UseParentBackground (off for the title strip's four).
struct ButtonPlace {
    CSkinButton CPlayerDlg::*button;
    int x, y;
    UINT hot;
    COLORREF hotKey;
    UINT normal;
    COLORREF normalKey;
    BOOL repaint;
};

// The playlist window sits this far below the main window's bottom, at its own size.
constexpr int kPlayListGap = 10;
constexpr int kPlayListSize = 362;

} // namespace

CPlayerDlg::CPlayerDlg() : CDialog(IDD_PLAYER) {
    m_hIcon = LoadIconResource(IDR_MAINFRAME);
    g_bPlaying = 0;
    g_bFading = 0;
    // Before any engine exists; engines' threads read it under the mailbox's lock.
    m_mailbox->wnd = this;
    MapCommands();
}

CPlayerDlg::~CPlayerDlg() {
    AttachAccelerators(this, nullptr);
    RemoveTrayIcon();
    {
        // No engine's thread posts to the window from here on.
        std::lock_guard<std::mutex> guard(m_mailbox->lock);
        m_mailbox->wnd = nullptr;
    }
    DestroyEngines();
    m_spectrum.DestroyWindow();
    if (m_pPlayListDlg) {
        m_pPlayListDlg->DestroyWindow();
        delete m_pPlayListDlg;
        m_pPlayListDlg = nullptr;
    }
    DestroyWindow();
}

void CPlayerDlg::MapCommands() {
    MapCommand(IDC_PLAY, &CPlayerDlg::OnPlay);
    MapCommand(IDC_STOP, &CPlayerDlg::OnStop);
    MapCommand(IDC_NEXT, &CPlayerDlg::OnNext);
    MapCommand(IDC_PREV, &CPlayerDlg::OnPrev);
    MapCommand(ID_PLAY_PAUSE, &CPlayerDlg::PlayPause);
    MapCommand(ID_SEEK_FORWARD, &CPlayerDlg::OnSeekForward);
    MapCommand(ID_SEEK_BACK, &CPlayerDlg::OnSeekBack);
    MapCommand(ID_SEEK_START, &CPlayerDlg::OnSeekStart);
    MapCommand(ID_MODE_REPEAT_ONE, &CPlayerDlg::OnModeRepeatOne);
    MapCommand(ID_MODE_SEQUENTIAL, &CPlayerDlg::OnModeSequential);
    MapCommand(ID_MODE_RANDOM, &CPlayerDlg::OnModeRandom);
    MapCommand(IDC_EQ, &CPlayerDlg::OnEq);
    MapCommand(IDC_MENU, &CPlayerDlg::OnMenuButton);
    MapCommand(ID_TOPMOST, &CPlayerDlg::OnTopMost);
    MapCommand(ID_SHOW_PLAYLIST, &CPlayerDlg::OnShowPlayList);
    MapCommand(IDC_MIN, &CPlayerDlg::OnMinimize);
    MapCommand(IDC_CLOSE, &CPlayerDlg::OnExit);
    MapCommand(ID_ABOUT, &CPlayerDlg::OnAbout);
    MapMessage(WM_PLAYLIST_PLAY, &CPlayerDlg::OnPlayListPlay);
    MapMessage(WM_SLIDER_MOVING, &CPlayerDlg::OnSliderMoving);
    MapMessage(WM_SLIDER_MOVED, &CPlayerDlg::OnSliderMoved);
    MapMessage(WM_TRAY_NOTIFY, &CPlayerDlg::OnTrayNotify);
    MapMessage(WM_ENGINE_EVENT, &CPlayerDlg::OnEngineEvent);
}

int CPlayerDlg::OnCreate() {
    if (CDialog::OnCreate() == -1)
        return -1;
    SetWindowAlpha(this, 0);
    m_nFadeStep = 0;
    SetTimer(kFadeInTimer, kFadeMs);
    DragAcceptFiles(TRUE);
    return 0;
}

void CPlayerDlg::DoDataExchange() {
    DDX_Control(ID_SHOW_PLAYLIST, m_btnList);
    DDX_Control(IDC_DISPLAY, m_stcDisplay);
    DDX_Control(IDC_VOLUME, m_sldVolume);
    DDX_Control(IDC_SEEK, m_sldSeek);
    DDX_Control(IDC_EQ, m_btnEQ);
    DDX_Control(IDC_STOP, m_btnStop);
    DDX_Control(IDC_PREV, m_btnPrev);
    DDX_Control(IDC_PLAY, m_btnPlay);
    DDX_Control(IDC_MENU, m_btnMenu);
    DDX_Control(IDC_NEXT, m_btnNext);
    DDX_Control(IDC_BOX, m_btnBox);
    DDX_Control(IDC_MIN, m_btnMin);
    DDX_Control(IDC_CLOSE, m_btnClose);
}

BOOL CPlayerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_hAccel = LoadAccelerators(IDR_ACCEL_MAIN);
    AttachAccelerators(this, m_hAccel);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // The icon asks the session bus for a tray, which may take a while: after the window.
    RunAfterFirstShow(GetSafeHwnd(), [this] { AddTrayIcon(); });
    LayoutSkinControls();
    PlaceWindow();
    m_rcTime = CRect(8, 113, 98, 147);
    CreateSpectrumView();
    m_strTime = "00:00";
    SetWindowText("Melodeck");
    // The main window goes on screen before the playlist window is built: showing it sends
    // its map request at once, and the rest (the playlist window, the session, the command
    // line's files) is done before the loop first paints it, so it shows the same.
    ShowWindow(SW_SHOW);
    if (m_afterMapRequest)
        std::exchange(m_afterMapRequest, nullptr)();
    CreatePlayListWindow();
    LoadSession();
    AddCommandLine();
    return TRUE;
}

void CPlayerDlg::LayoutSkinControls() {
    static const ButtonPlace kButtons[] = {
        {&CPlayerDlg::m_btnMenu, 3, 3, IDB_MENU_HOT, kGrey, IDB_MENU, kGrey, FALSE},
        {&CPlayerDlg::m_btnMin, 261, 3, IDB_MIN_HOT, kGrey, IDB_MIN, kGrey, FALSE},
        {&CPlayerDlg::m_btnBox, 289, 3, IDB_BOX_HOT, kGrey, IDB_BOX, kGrey, FALSE},
        {&CPlayerDlg::m_btnClose, 315, 3, IDB_CLOSE_HOT, kGrey, IDB_CLOSE, kGrey, FALSE},
        {&CPlayerDlg::m_btnPrev, 137, 164, IDB_PREV_HOT, kBlack, IDB_PREV, kWhite, TRUE},
        {&CPlayerDlg::m_btnPlay, 161, 164, IDB_PLAY_HOT, kBlack, IDB_PLAY, kWhite, TRUE},
        {&CPlayerDlg::m_btnStop, 184, 164, IDB_STOP_HOT, kBlack, IDB_STOP, kWhite, TRUE},
        {&CPlayerDlg::m_btnNext, 211, 164, IDB_NEXT_HOT, kBlack, IDB_NEXT, kWhite, TRUE},
        {&CPlayerDlg::m_btnList, 335, 170, IDB_LIST_HOT, kWhite, IDB_LIST, kWhite, TRUE},
    };
    for (const ButtonPlace& b : kButtons)
        (this->*b.button).Place(b.x, b.y, b.hot, b.hotKey, b.normal, b.normalKey, b.repaint);
    m_btnList.SetTipText("播放列表", TRUE);

    m_sldSeek.MoveWindow(4, 152, 280, 7);
    m_sldSeek.SetChannelImages(IDB_SEEK, IDB_SEEK_ACTIVE, FALSE, 0xFF000000, 0, 0);
    m_sldSeek.SetFocusFrame(FALSE, FALSE);
    m_sldSeek.SetRange(0, 1000, FALSE);
    m_sldSeek.SetPos(0);
    // Left, Right and Home seek by the window's keys even when the seek slider has the focus.
    m_sldSeek.SetOwnsNavigationKeys(FALSE);
    m_sldSeek.SetPageSize(10);

    m_sldVolume.MoveWindow(290, 149, 68, 13);
    m_sldVolume.SetChannelImages(IDB_VOLUME, IDB_VOLUME_ACTIVE, TRUE, 0xFF000000, 0, 0);
    m_sldVolume.SetHorizontalMargins(2, 2);
    m_sldVolume.SetFocusFrame(FALSE, FALSE);
}

void CPlayerDlg::PlaceWindow() {
    ConfigSettings settings;
    LoadConfig(g_strBaseDir, settings); // a file that does not read gives the defaults
    g_nPlayMode = static_cast<int>(settings.playMode);
    m_nTopMost = settings.topMost;
    m_bShowPlayList = settings.showPlayList;

    if (m_nTopMost == 0)
        SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    else if (m_nTopMost == 1)
        SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // A position off every screen is moved onto the nearest one; the window is saved
    // where it then is.
    m_rcWindow = placement::OntoScreens(
        CRect(settings.x, settings.y, settings.x + kWidth, settings.y + kHeight), GetScreenAreas());
    MoveWindow(m_rcWindow.left, m_rcWindow.top, kWidth, kHeight);
}

void CPlayerDlg::CreatePlayListWindow() {
    m_pPlayListDlg = new CPlayListDlg(&m_bShowPlayList);
    m_pPlayListDlg->Create(this);
    if (m_bShowPlayList == 1) {
        m_pPlayListDlg->FadeIn();
    } else {
        m_pPlayListDlg->ShowWindow(SW_HIDE);
    }
    m_pPlayListDlg->MoveWindow(m_rcWindow.left, m_rcWindow.top + kHeight + kPlayListGap,
                               m_rcWindow.Width(), kPlayListSize);
    CPlayListBox& box = m_pPlayListDlg->GetListBox();
    box.SetRowsChangedHandler([this] {
        OnRowsChanged();
        NotifyChange(Change::kRows);
        ScheduleSessionSave();
    });
    box.SetFieldsReadHandler([this] { ScheduleSessionSave(); });
    box.SetItemTextColor(RGB(100, 100, 255));
    box.SetItemBkColor(RGB(0, 0, 0));
    box.SetSelBkColor(RGB(200, 0, 0));
    box.SetSelTextColor(RGB(0, 255, 0));
    box.SetAltBkColor(RGB(0, 0, 0));
    box.SetCurTextColor(RGB(255, 255, 255));
}

void CPlayerDlg::CreateSpectrumView() {
    // The view keeps the panel's template size; the panel, moved and shrunk, clips it.
    CRect rc;
    m_stcDisplay.GetClientRect(&rc);
    m_spectrum.Create(nullptr, "Play View", WS_CHILD | WS_VISIBLE, rc, &m_stcDisplay, 0);
    m_stcDisplay.MoveWindow(5, 25, 350, 83);
}

CPlayListBox* CPlayerDlg::GetListBox() const {
    return m_pPlayListDlg ? &m_pPlayListDlg->GetListBox() : nullptr;
}

// ---- painting ------------------------------------------------------------------------------

void CPlayerDlg::OnPaint() {
    CPaintDC dc(this);
    DrawSkinBackground(dc, IDB_MAIN);
    DrawTimeText(dc);
}

void CPlayerDlg::DrawTimeText(CDC& dc) {
    dc.SetBkMode(TRANSPARENT);
    if (!m_timeFont.IsValid()) {
        LOGFONT lf;
        const CFont* current = dc.GetCurrentFont() ? dc.GetCurrentFont() : GetFont();
        current->GetLogFont(&lf);
        lf.lfHeight = 34;
        lf.lfWidth = 16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = 0;
        lf.lfQuality = 100;
        lf.lfFaceName = "Impact";
        m_timeFont.CreateFontIndirect(&lf);
    }
    CFont* old = dc.SelectObject(&m_timeFont);
    dc.SetTextColor(RGB(200, 50, 50));
    dc.TextOut(8, 113, m_strTime);
    dc.SelectObject(old);
    dc.MoveTo(180, 68);
    dc.LineTo(225, 68);
}

// ---- fades, timers, dragging ------------------------------------------------------------

void CPlayerDlg::OnTimer(UINT_PTR id) {
    switch (id) {
    case kPollTimer:
        Poll();
        break;
    case kFadeInTimer:
        FadeIn();
        break;
    case kFadeOutTimer:
        FadeOut();
        break;
    case kSessionTimer:
        SaveSession();
        break;
    case kAimTimer:
        KillTimer(kAimTimer);
        AimNextEngine();
        break;
    default:
        CDialog::OnTimer(id);
        break;
    }
}

void CPlayerDlg::FadeIn() {
    if (m_nFadeStep > skinfade::kLastStep)
        KillTimer(kFadeInTimer);
    else
        SetWindowAlpha(this, m_nFadeStep * skinfade::kOpacityPerStep);
    ++m_nFadeStep;
}

void CPlayerDlg::FadeOut() {
    --m_nFadeStep;
    if (m_nFadeStep >= 0) {
        SetWindowAlpha(this, m_nFadeStep * skinfade::kOpacityPerStep);
        return;
    }
    KillTimer(kFadeOutTimer);
    // Nothing may be playing when the media framework shuts down after the loop ends.
    DestroyEngines();
    PostQuitMessage(0);
}

void CPlayerDlg::OnLButtonDown(UINT flags, CPoint p) {
    // A click on it shows the window is there, whatever its state says (without a window
    // manager a minimised window stays on screen).
    if (m_bMinimized && IsIconic())
        ShowWindow(SW_RESTORE);
    RestoreFromMinimized();
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
    CDialog::OnLButtonDown(flags, p);
}

void CPlayerDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CDialog::OnActivate(state, other, minimized);
    if (state != WA_INACTIVE && !minimized)
        RestoreFromMinimized();
}

void CPlayerDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (type == SIZE_RESTORED)
        RestoreFromMinimized();
}
