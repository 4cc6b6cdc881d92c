// Drawing the rows: only the rows shown are drawn, so a long list costs no more to paint
// than a short one.
#include "playlist/PlayListBox.h"

#include "platform/ui/Dc.h"

void CPlayListBox::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    client.right = RowsWidth();
    const int h = GetItemHeight();
    const int count = m_list.GetCount();
    int y = 0;
    for (int row = m_nTop; row < count && y < client.bottom; ++row, y += h)
        DrawRow(dc, row, CRect(0, y, client.right, y + h));
    // The part below the rows shows the background colour.
    if (y < client.bottom)
        dc.FillSolidRect(0, y, client.right, client.bottom - y, m_crBk);
}

void CPlayListBox::DrawRow(CDC& dc, int row, const CRect& rc) {
    // The current row's text stands out; a selected row, current or not, shows the normal
    // text on the selected background. No focus rectangle is drawn.
    COLORREF text = row == m_list.GetCurrentTrack() ? m_crCurText : m_crText;
    COLORREF back = m_crBk;
    if (m_list.GetSel(row)) {
        back = m_crSelBk;
        text = m_crText;
    }
    dc.SetBkMode(OPAQUE);
    dc.SetTextColor(text);
    dc.FillSolidRect(&rc, back);
    // Titles are shown as they are: an '&' in a name is no mnemonic.
    const UINT common = DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS | DT_NOPREFIX;
    CRect title(rc.left + 4, rc.top, rc.right - 54, rc.bottom);
    dc.DrawText(m_list.GetDisplayText(row), &title, common);
    CRect length(rc.left - 194, rc.top, rc.right - 4, rc.bottom);
    dc.DrawText(m_list.GetTrackLength(row), &length, common | DT_RIGHT);
}
