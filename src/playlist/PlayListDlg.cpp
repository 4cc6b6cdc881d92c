#include "playlist/PlayListDlg.h"

#include "platform/ui/Accel.h"
#include "platform/ui/Dc.h"
#include "playlist/Globals.h"
#include "res/ResourceIds.h"
#include "skin/SkinBackground.h"

#include <iterator>

namespace {

constexpr COLORREF kButtonGrey = RGB(179, 179, 179);
constexpr int kWidth = 362;
constexpr int kHeight = 362;
using skinfade::kLastStep;
using skinfade::kOpacityPerStep;

// The playlist commands the window's buttons send, and what the list box is told.
struct Forward {
    UINT command;
    UINT toListBox;
};
constexpr Forward kForwards[] = {
    {ID_ADD_FILES, ID_ADD_FILES},
    {ID_ADD_FOLDER, ID_ADD_FOLDER},
    {ID_DELETE_SELECTED, ID_DELETE_SELECTED},
    {ID_DELETE_ALL, ID_DELETE_ALL},
    {ID_OPEN_M3U, ID_OPEN_M3U},
    {ID_SAVE_M3U_LIST, ID_SAVE_M3U},
    // Enter (accelerator table 179) plays the focus row.
    {ID_PLAY_SELECTED, ID_PLAY_SELECTED},
};

} // namespace

CPlayListDlg::CPlayListDlg(int* pbShown) : CDialog(IDD_PLAYLIST), m_pbShown(pbShown) {
    MapCommand(IDC_CLOSE, &CPlayListDlg::OnCloseButton);
}

CPlayListDlg::~CPlayListDlg() {
    // The accelerators must not outlive the window object, however its window went.
    AttachAccelerators(this, nullptr);
    DestroyWindow();
}

BOOL CPlayListDlg::Create(CWnd* owner) {
    return CDialog::Create(IDD_PLAYLIST, owner);
}

int CPlayListDlg::OnCreate() {
    // The window exists fully transparent and shown until a fade-in or a hide.
    SetWindowAlpha(this, 0);
    m_nFadeStep = 0;
    ShowWindow(SW_SHOW);
    DragAcceptFiles(TRUE);
    return 0;
}

void CPlayListDlg::DoDataExchange() {
    DDX_Control(IDC_LIST_MENU, m_btnList);
    DDX_Control(IDC_DEL, m_btnDel);
    DDX_Control(IDC_ADD, m_btnAdd);
    DDX_Control(IDC_CLOSE, m_btnClose);
    DDX_Control(IDC_PLAYLIST_BOX, m_listBox);
}

BOOL CPlayListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    struct Button {
        CSkinButton CPlayListDlg::*button;
        int x, y;
        UINT hot, normal, menu;
    };
    static const Button kButtons[] = {
        {&CPlayListDlg::m_btnClose, 315, 3, IDB_CLOSE_HOT, IDB_CLOSE, 0},
        {&CPlayListDlg::m_btnAdd, 10, 343, IDB_ADD_HOT, IDB_ADD, IDR_MENU_ADD},
        {&CPlayListDlg::m_btnDel, 60, 343, IDB_DEL_HOT, IDB_DEL, IDR_MENU_DEL},
        {&CPlayListDlg::m_btnList, 110, 343, IDB_LISTMENU_HOT, IDB_LISTMENU, IDR_MENU_LIST},
    };
    for (const Button& b : kButtons) {
        CSkinButton& button = this->*b.button;
        button.Place(b.x, b.y, b.hot, kButtonGrey, b.normal, kButtonGrey, FALSE);
        if (b.menu)
            button.AttachMenu(b.menu, this, 1, 0, 16, 16, RGB(255, 0, 255), TRUE);
    }
    // The placement the main window gives the window and its list.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_listBox.MoveWindow(1, 23, 360, 319);
    AttachAccelerators(this, LoadAccelerators(IDR_ACCEL_PLAYLIST));
    return TRUE;
}

void CPlayListDlg::OnDestroy() {
    AttachAccelerators(this, nullptr);
}

void CPlayListDlg::OnPaint() {
    CPaintDC dc(this);
    DrawSkinBackground(dc, IDB_PLAYLIST);
}

void CPlayListDlg::OnLButtonDown(UINT flags, CPoint p) {
    // Only the background gets here (buttons and the list take their own presses): the
    // window follows the pointer.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
    CDialog::OnLButtonDown(flags, p);
}

BOOL CPlayListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    for (const Forward& f : kForwards)
        if (f.command == id) {
            m_listBox.SendMessage(WM_COMMAND, f.toListBox, 0);
            return TRUE;
        }
    return CDialog::OnCommand(wParam, lParam);
}

void CPlayListDlg::OnDropFiles(HDROP drop) {
    m_listBox.AddDropped(DragQueryFiles(drop));
}

void CPlayListDlg::OnCloseButton() {
    if (g_bFading == 1)
        return;
    FadeOut();
    if (m_pbShown)
        *m_pbShown = 0;
}

void CPlayListDlg::FadeIn() {
    g_bFading = 1;
    SetTimer(kFadeInTimer, kFadeMs);
    ShowWindow(SW_SHOW);
}

void CPlayListDlg::FadeOut() {
    g_bFading = 1;
    KillTimer(kFadeInTimer);
    SetTimer(kFadeOutTimer, kFadeMs);
}

void CPlayListDlg::OnTimer(UINT_PTR id) {
    if (id == kFadeInTimer) {
        if (m_nFadeStep > kLastStep) {
            g_bFading = 0;
            KillTimer(kFadeInTimer);
        } else {
            SetWindowAlpha(this, m_nFadeStep * kOpacityPerStep);
        }
        ++m_nFadeStep;
    } else if (id == kFadeOutTimer) {
        if (--m_nFadeStep < 0) {
            m_nFadeStep = 0;
            g_bFading = 0;
            KillTimer(kFadeOutTimer);
            ShowWindow(SW_HIDE);
        } else {
            SetWindowAlpha(this, m_nFadeStep * kOpacityPerStep);
        }
    }
    CDialog::OnTimer(id);
}

void CPlayListDlg::RestoreOpacity() {
    // As a finished fade-in leaves it: opacity 230, and the step its stopping tick reached.
    SetWindowAlpha(this, skinfade::kShownOpacity);
    m_nFadeStep = kLastStep + 2;
}
