// CPlayerDlg: the tray icon, menu 157 and its marks, always on top, the playlist toggle,
// minimise, exit and about.
#include "app/AboutDlg.h"
#include "app/Config.h"
#include "app/PlayerDlg.h"
#include "playlist/Globals.h"
#include "playlist/PlayListDlg.h"
#include "res/ResourceIds.h"

#include <iterator>

// ---- tray icon -----------------------------------------------------------------------------

void CPlayerDlg::AddTrayIcon() {
    m_nid.hWnd = this;
    m_nid.uID = IDR_MAINFRAME;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
    m_nid.hIcon = m_hIcon;
    m_nid.szTip = "Melodeck";
    m_bTrayAdded = Shell_NotifyIcon(NIM_ADD, &m_nid) != FALSE;
}

void CPlayerDlg::RemoveTrayIcon() {
    if (m_bTrayAdded)
        Shell_NotifyIcon(NIM_DELETE, &m_nid);
    m_bTrayAdded = false;
}

LRESULT CPlayerDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
    if (lParam == WM_RBUTTONDOWN) {
        POINT at;
        GetCursorPos(&at);
        ShowMainMenu(kFromTray, CPoint(at));
    } else if (lParam == WM_LBUTTONDOWN) {
        ToggleFromTray();
    }
    return 0;
}

void CPlayerDlg::ToggleFromTray() {
    const bool shown = IsWindowVisible() && !IsIconic();
    if (shown) {
        ShowWindow(SW_HIDE);
        m_pPlayListDlg->ShowWindow(SW_HIDE);
        return;
    }
    ShowBothWindows();
}

void CPlayerDlg::Raise() {
    if (m_bExiting || !m_pPlayListDlg)
        return;
    ShowBothWindows();
    SetForegroundWindow();
}

void CPlayerDlg::ShowBothWindows() {
    m_bMinimized = false;
    ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOW);
    m_pPlayListDlg->ShowWindow(SW_SHOW);
    ShowAgain(this);
    ShowAgain(m_pPlayListDlg);
}

// A window shown again has the opacity a finished fade-in leaves: one that faded out is
// hidden at opacity 0 and would otherwise come back invisible, yet catching clicks.
void CPlayerDlg::ShowAgain(CWnd* wnd) {
    if (wnd == this) {
        if (m_nFadeStep > skinfade::kLastStep && !m_bExiting)
            SetWindowAlpha(this, kFadeInOpacity);
    } else if (wnd == m_pPlayListDlg && !g_bFading) {
        m_pPlayListDlg->RestoreOpacity();
    }
}

// ---- menu 157 ------------------------------------------------------------------------------

void CPlayerDlg::PrepareMainMenu(CMenuKit& menu, MenuSource source) const {
    menu.LoadMenu(IDR_MENU_MAIN);
    if (source == kFromRightClick)
        menu.LoadToolbar(IDR_TOOLBAR);
    static const UINT kModeItems[] = {ID_MODE_REPEAT_ONE, ID_MODE_SEQUENTIAL, ID_MODE_RANDOM};
    if (g_nPlayMode >= 0 && g_nPlayMode < static_cast<int>(std::size(kModeItems)))
        menu.CheckMenuItem(kModeItems[g_nPlayMode], MF_CHECKED);
    // Values other than 0 and 1 (from a hand-edited config.cfg) leave the item alone.
    auto mark = [&menu](UINT id, int value) {
        if (value == 0 || value == 1)
            menu.CheckMenuItem(id, value == 1 ? MF_CHECKED : MF_UNCHECKED);
    };
    mark(ID_TOPMOST, m_nTopMost);
    if (source != kFromTray)
        mark(ID_SHOW_PLAYLIST, m_bShowPlayList);
}

void CPlayerDlg::ShowMainMenu(MenuSource source, CPoint at) {
    PrepareMainMenu(m_menu, source);
    // A right click on the window during a fade shows nothing; the button and the tray do.
    const bool show = !(source == kFromRightClick && g_bFading);
    if (show)
        if (CMenu* popup = m_menu.GetSubMenu(0))
            popup->TrackPopupMenu(source == kFromMenuButton ? 0 : TPM_RIGHTBUTTON, at.x, at.y,
                                  this);
    m_menu.DestroyMenu();
}

void CPlayerDlg::OnMenuButton() {
    CRect rc;
    m_btnMenu.GetWindowRect(&rc);
    ShowMainMenu(kFromMenuButton, CPoint(rc.left, rc.bottom));
}

void CPlayerDlg::OnRButtonDown(UINT flags, CPoint p) {
    CPoint screen = p;
    ClientToScreen(&screen);
    ShowMainMenu(kFromRightClick, screen);
    CDialog::OnRButtonDown(flags, p);
}

// ---- window modes --------------------------------------------------------------------------

void CPlayerDlg::OnTopMost() {
    if (m_nTopMost == 0) {
        SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_nTopMost = 1;
    } else if (m_nTopMost == 1) {
        SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_nTopMost = 0;
    }
}

void CPlayerDlg::OnShowPlayList() {
    if (g_bFading == 1 || !m_pPlayListDlg)
        return;
    if (m_bShowPlayList == 1) {
        m_pPlayListDlg->FadeOut();
        m_bShowPlayList = 0;
    } else {
        m_pPlayListDlg->FadeIn();
        m_bShowPlayList = 1;
    }
}

void CPlayerDlg::OnMinimize() {
    if (m_bShowPlayList == 1)
        m_pPlayListDlg->ShowWindow(SW_HIDE);
    if (m_bTrayAdded && IsSystemTrayAvailable()) {
        ShowWindow(SW_HIDE); // back through the tray icon
        return;
    }
    // Nothing could show a hidden window again: minimise instead, and bring the playlist
    // back with the main window.
    m_bMinimized = true;
    ShowWindow(SW_MINIMIZE);
}

void CPlayerDlg::RestoreFromMinimized() {
    if (!m_bMinimized || IsIconic())
        return;
    m_bMinimized = false;
    if (m_bShowPlayList == 1 && m_pPlayListDlg) {
        m_pPlayListDlg->ShowWindow(SW_SHOW);
        ShowAgain(m_pPlayListDlg);
    }
}

// ---- exit and about ------------------------------------------------------------------------

void CPlayerDlg::SaveSettings() {
    CRect rc;
    GetWindowRect(&rc);
    ConfigSettings settings;
    settings.x = rc.left;
    settings.y = rc.top;
    settings.topMost = m_nTopMost;
    settings.showPlayList = m_bShowPlayList;
    settings.playMode = static_cast<uint32_t>(g_nPlayMode);
    m_saver.Save(ConfigPath(g_strBaseDir), FormatConfig(settings));
}

void CPlayerDlg::OnExit() {
    if (m_bExiting)
        return;
    m_bExiting = true;
    g_bFading = 1;
    SaveSettings();
    SaveSession(); // while the engine still tells the position
    KillTimer(kPollTimer);
    // The fade-in and the fade-out share one step counter: a fade-in still running would
    // undo every step of the fade-out, and the program would never end.
    KillTimer(kFadeInTimer);
    SetTimer(kFadeOutTimer, kFadeMs);
    if (m_pPlayListDlg)
        m_pPlayListDlg->FadeOut();
    RemoveTrayIcon();
}

void CPlayerDlg::OnAbout() {
    CAboutDlg::Open();
}
