// Mouse and keys: the platform list box's own extended selection, except where the rows
// model's press, move and release protocol decides (a press on row 0 or below the rows, a
// press on a selected row, dragging the selected rows).
#include "playlist/PlayListBox.h"

#include "platform/ui/Cursor.h"
#include "res/ResourceIds.h"

#include <algorithm>

namespace {

// Rows moved per wheel notch, the desktop's usual step.
constexpr int kWheelRows = 3;
constexpr int kWheelNotch = 120;
constexpr UINT kAutoScrollMs = 50;
constexpr UINT kVkSpace = 0x20;

} // namespace

// ---- the platform's own selection ------------------------------------------------------------

void CPlayListBox::ExtendSelection(int row, bool keepOthers) {
    if (!keepOthers)
        m_list.SetSel(-1, false);
    const int from = std::min(m_nAnchor, row), to = std::max(m_nAnchor, row);
    for (int r = std::max(0, from); r <= to && r < m_list.GetCount(); ++r)
        m_list.SetSel(r, true);
    m_list.SetCaretIndex(row);
}

void CPlayListBox::DefaultClick(int hit, UINT flags) {
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool ctrl = (flags & MK_CONTROL) != 0;
    if (shift && m_nAnchor >= 0) {
        ExtendSelection(hit, ctrl);
    } else if (ctrl) {
        m_list.SetSel(hit, !m_list.GetSel(hit));
        m_list.SetCaretIndex(hit);
        m_nAnchor = hit;
    } else {
        m_list.SetCurSel(hit);
        m_nAnchor = hit;
    }
    // Moving with the button held then extends the selection from the anchor.
    m_bTracking = !ctrl;
    EnsureVisible(hit);
}

void CPlayListBox::TrackTo(CPoint p) {
    const int hit = ItemFromPoint(p);
    if (hit < 0 || m_nAnchor < 0)
        return;
    ExtendSelection(hit, false);
}

void CPlayListBox::MoveCaret(int row, bool shift, bool ctrl) {
    if (shift) {
        if (m_nAnchor < 0)
            m_nAnchor = row;
        ExtendSelection(row, ctrl);
    } else if (ctrl) {
        m_list.SetCaretIndex(row); // the focus moves, the selection stays
    } else {
        m_list.SetCurSel(row);
        m_nAnchor = row;
    }
    EnsureVisible(row);
}

void CPlayListBox::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const int count = m_list.GetCount();
    const int caret = m_list.GetCurSel();
    const int page = std::max(1, FullRowsShown() - 1);
    int target;
    switch (vk) {
    case VK_DELETE:
        SendMessage(WM_COMMAND, ID_DELETE_SELECTED, 0);
        return;
    case kVkSpace:
        if (caret >= 0) {
            if (ctrl)
                m_list.SetSel(caret, !m_list.GetSel(caret));
            else
                MoveCaret(caret, shift, false);
        }
        return;
    case VK_UP:
        target = caret - 1;
        break;
    case VK_DOWN:
        target = caret + 1;
        break;
    case VK_PRIOR:
        target = caret - page;
        break;
    case VK_NEXT:
        target = caret + page;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    default:
        CWnd::OnKeyDown(vk, repeat, flags);
        return;
    }
    if (count == 0)
        return;
    // Without a focus row the first key lands on the first row.
    MoveCaret(caret < 0 ? 0 : std::clamp(target, 0, count - 1), shift, ctrl);
}

BOOL CPlayListBox::OnMouseWheel(UINT, short delta, CPoint) {
    m_nWheel += delta * kWheelRows;
    const int rows = m_nWheel / kWheelNotch;
    m_nWheel -= rows * kWheelNotch;
    SetTopIndex(m_nTop - rows);
    return TRUE;
}

// ---- press, move, release --------------------------------------------------------------------

void CPlayListBox::OnLButtonDown(UINT flags, CPoint p) {
    SetFocus();
    m_ptLast = p;
    const int count = m_list.GetCount();
    const int hit = ItemFromPoint(p);
    const bool below = count == 0 || p.y >= GetItemRect(count - 1).bottom;
    if (m_list.OnPress(hit, below)) {
        // Below the rows the platform selects nothing.
        if (!below)
            DefaultClick(hit, flags);
    } else {
        m_rcPressed = GetItemRect(hit);
    }
}

void CPlayListBox::OnMouseMove(UINT flags, CPoint p) {
    m_ptLast = p;
    if (m_list.IsPressedOnSel()) {
        // Leaving the pressed row starts moving the selected rows.
        if (p.y < m_rcPressed.top || p.y >= m_rcPressed.bottom) {
            m_list.BeginDrag();
            m_bDragMoved = false;
            SetCursor(LoadCursorResource(IDCUR_DRAG));
        }
        return;
    }
    if (!m_list.IsDragging()) {
        if (m_bTracking && (flags & MK_LBUTTON))
            TrackTo(p);
        else
            m_bTracking = false;
    } else if (!(flags & MK_LBUTTON)) {
        // The button went up where we could not hear it: the drag ends here.
        FinishPress(p);
        return;
    } else {
        DragRowsTo(ItemFromPoint(p));
    }
    // Past the top or bottom edge the rows scroll while the button is held.
    CRect rc;
    GetClientRect(&rc);
    if ((m_list.IsDragging() || m_bTracking) && (p.y < 0 || p.y >= rc.bottom))
        SetTimer(kAutoScrollTimer, kAutoScrollMs);
    else
        KillTimer(kAutoScrollTimer);
}

void CPlayListBox::OnTimer(UINT_PTR id) {
    if (id == kAutoScrollTimer)
        AutoScroll();
}

void CPlayListBox::AutoScroll() {
    CRect rc;
    GetClientRect(&rc);
    const int step = m_ptLast.y < 0 ? -1 : m_ptLast.y >= rc.bottom ? 1 : 0;
    if (step == 0 || (!m_list.IsDragging() && !m_bTracking)) {
        KillTimer(kAutoScrollTimer);
        return;
    }
    SetTopIndex(m_nTop + step);
    if (m_list.IsDragging()) {
        DragRowsTo(ItemFromPoint(m_ptLast));
    } else {
        TrackTo(m_ptLast);
    }
}

void CPlayListBox::DragRowsTo(int target) {
    const int anchor = m_list.GetDragAnchor();
    const int caret = m_list.GetCurSel();
    const bool caretDragged = m_list.GetSel(caret);
    m_list.DragTo(target);
    const int delta = m_list.GetDragAnchor() - anchor;
    if (delta == 0)
        return;
    m_bDragMoved = true;
    // The focus row goes with its track when it is one of the rows dragged.
    if (caretDragged)
        m_list.SetCaretIndex(caret + delta);
}

void CPlayListBox::OnLButtonUp(UINT, CPoint p) {
    FinishPress(p);
}

void CPlayListBox::FinishPress(CPoint p) {
    KillTimer(kAutoScrollTimer);
    const bool pressedOnSel = m_list.IsPressedOnSel();
    const bool dragging = m_list.IsDragging();
    const int hit = ItemFromPoint(p);
    m_list.OnRelease(hit);
    m_bTracking = false;
    if (pressedOnSel && hit >= 0) {
        // That row alone is selected now; it is also the focus row, which Play plays.
        m_list.SetCaretIndex(hit);
        m_nAnchor = hit;
    }
    if (dragging) {
        SetCursor(nullptr);
        if (m_bDragMoved)
            NotifyRowsChanged();
        m_bDragMoved = false;
    }
}

BOOL CPlayListBox::OnSetCursor() {
    if (!m_list.IsDragging())
        return FALSE;
    SetCursor(LoadCursorResource(IDCUR_DRAG));
    return TRUE;
}

void CPlayListBox::OnLButtonDblClk(UINT flags, CPoint p) {
    // The play request comes first, so the main window plays the focus row as it was.
    if (CWnd* main = MainWindow())
        main->SendMessage(WM_PLAYLIST_PLAY, 0, 0);
    const int count = m_list.GetCount();
    if (count > 0 && p.y < GetItemRect(count - 1).bottom)
        DefaultClick(ItemFromPoint(p), flags);
}

void CPlayListBox::OnRButtonDown(UINT flags, CPoint p) {
    CPoint screen = p;
    ClientToScreen(&screen);
    m_menu.LoadMenu(IDR_MENU_PLAYLIST);
    if (CMenu* popup = m_menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
    m_menu.DestroyMenu();
    CWnd::OnRButtonDown(flags, p);
}
