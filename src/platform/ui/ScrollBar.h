// The platform's own scroll bar control, for windows that scroll their contents.
//
// Contract kept:
// - CScrollBar::Create(style, rect, parent, id) makes a vertical (SBS_VERT) or horizontal
//   (SBS_HORZ) scroll bar child of `parent`, drawn and operated as the desktop's scroll
//   bars are (arrows, page clicks, dragging the thumb, the wheel over it).
// - SetScrollInfo(min, max, page, pos): the range of positions is min .. max - page + 1
//   (min when page is larger than the range); the thumb's length shows page against the
//   whole range. SetScrollPos moves the thumb and returns the previous position; neither
//   notifies anyone. GetScrollPos is the current position.
// - When the user moves it, the bar has taken the new position and the parent receives
//   WM_VSCROLL (WM_HSCROLL for a horizontal bar) with wParam MAKEWPARAM(code, position)
//   and lParam the CScrollBar: code SB_THUMBTRACK while the thumb is dragged, else
//   SB_THUMBPOSITION. Positions above 65535 do not fit the word: read GetScrollPos.
#pragma once

#include "platform/ui/Wnd.h"

constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr DWORD SBS_HORZ = 0x0;
constexpr DWORD SBS_VERT = 0x1;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;

class CScrollBar : public CWnd {
  public:
    CScrollBar() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetScrollInfo(int min, int max, int page, int pos);
    int SetScrollPos(int pos);
    int GetScrollPos() const;
    // The desktop's thickness of a scroll bar, in pixels.
    static int Thickness();

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
};
