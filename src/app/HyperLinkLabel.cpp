/*
 * Colours a static label by a hover flag: mouse moves set it and start a timer, and a tick that
 * finds the pointer outside the client area clears it and stops the timer.
 */
#include "app/HyperLinkLabel.h"

#include "platform/ui/Dc.h"

void CHyperLinkLabel::PreSubclassWindow() {
    ModifyStyle(0, SS_NOTIFY);
    m_hCursor = LoadStandardCursor(IDC_HAND);
    CStatic::PreSubclassWindow();
}

BOOL CHyperLinkLabel::CtlColor(CDC* dc) {
    dc->SetTextColor(m_bHover ? kHoverColour : kNormalColour);
    dc->SetBkMode(TRANSPARENT);
    return TRUE; // no background behind the text
}

void CHyperLinkLabel::OnMouseMove(UINT flags, CPoint p) {
    m_bHover = 1;
    Invalidate(TRUE);
    SetTimer(kHoverTimer, kHoverMs);
    CStatic::OnMouseMove(flags, p);
}

void CHyperLinkLabel::OnTimer(UINT_PTR id) {
    // The position packs signed 16-bit screen coordinates, negative on a monitor left of the
    // primary one; they must become client coordinates before the test against rc.
    const DWORD pos = GetMessagePos();
    POINT p{GET_X_LPARAM(static_cast<LPARAM>(pos)), GET_Y_LPARAM(static_cast<LPARAM>(pos))};
    ScreenToClient(&p);
    CRect rc;
    GetClientRect(&rc);
    if (!rc.PtInRect(p)) {
        m_bHover = 0;
        KillTimer(kHoverTimer);
        Invalidate(TRUE);
    }
    CStatic::OnTimer(id);
}

BOOL CHyperLinkLabel::OnSetCursor() {
    if (!m_hCursor)
        return FALSE;
    SetCursor(m_hCursor);
    return TRUE;
}

BOOL CHyperLinkLabel::DestroyWindow() {
    KillTimer(kHoverTimer);
    return CStatic::DestroyWindow();
}
