// CPlayListDlg (template 194): the borderless, skinned playlist window below the main
// window. It paints background 195, carries the close button (1000) and the "+", "-" and
// "List" buttons (1043, 1044, 1045) with their menus 196, 197 and 206, passes the
// playlist commands on to its list box (32801 as 32798), fades in on timer 1 and out on
// timer 2 (20 ms steps of 10 in opacity up to 230), takes dropped files (rows appended, as
// on the main window) and is dragged by its background. Enter and Escape close nothing.
//
// The main window owns the "shown" flag (config key PlayList) and passes its address;
// the close button clears it. g_bFading guards against two fades at once: the window sets
// it when one of its fades starts and clears it when that fade ends.
#pragma once

#include "platform/ui/Dialog.h"
#include "playlist/PlayListBox.h"
#include "skin/SkinButton.h"
#include "skin/SkinFade.h"

class CPlayListDlg : public CDialog {
  public:
    static constexpr UINT_PTR kFadeInTimer = 1;
    static constexpr UINT_PTR kFadeOutTimer = 2;
    static constexpr UINT kFadeMs = skinfade::kStepMs;

    explicit CPlayListDlg(int* pbShown);
    ~CPlayListDlg() override;

    // Creates the window from template 194, owned by `owner` (the main window). It exists
    // fully transparent and visible until a fade-in or a hide.
    BOOL Create(CWnd* owner);

    CPlayListBox& GetListBox() { return m_listBox; }
    int GetFadeStep() const { return m_nFadeStep; }
    // Shows the window and fades it in from where its opacity stands.
    void FadeIn();
    // Fades the window out, then hides it; a fade-in still running ends first (the two
    // share one step counter, so it would undo every step of the fade-out).
    void FadeOut();
    // Opacity restored to the end of a fade-in (230) without a fade: for a window shown
    // again by the tray after it had faded out.
    void RestoreOpacity();

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange() override;
    int OnCreate() override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void OnDropFiles(HDROP drop) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}
    // The window manager's close (Alt+F4) does what the close button does.
    void OnClose() override { OnCloseButton(); }
    void OnCloseButton();

    CSkinButton m_btnList;
    CSkinButton m_btnDel;
    CSkinButton m_btnAdd;
    CSkinButton m_btnClose;
    CPlayListBox m_listBox;
    int m_nFadeStep = 0;
    int* m_pbShown;
};
