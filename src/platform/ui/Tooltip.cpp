/*
 * Keeps tool texts by id and passes them to Qt's own widget tooltips, which do the showing. Create
 * must come before AddTool; a changed text or active state then goes through Apply, which rewrites
 * the tooltip of every tool that has a widget.
 */
#include "platform/ui/Tooltip.h"

#include "platform/ui/Wnd.h"

#include <QWidget>

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD) {
    if (!parent)
        return FALSE;
    m_parent = parent;
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const std::string& text, const RECT*, UINT id) {
    if (!m_parent || !wnd)
        return FALSE;
    m_tools[id] = Tool{wnd, text};
    Apply();
    return TRUE;
}

void CToolTipCtrl::UpdateTipText(const std::string& text, CWnd* wnd, UINT id) {
    auto it = m_tools.find(id);
    // Both the id and the window must match, else nothing changes.
    if (it == m_tools.end() || it->second.wnd != wnd)
        return;
    it->second.text = text;
    Apply();
}

void CToolTipCtrl::Activate(BOOL active) {
    m_active = active != 0;
    Apply();
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
    const int old = m_maxWidth;
    m_maxWidth = width;
    return old;
}

std::string CToolTipCtrl::ShownText(CWnd* wnd) const {
    if (!m_active)
        return {};
    for (const auto& t : m_tools)
        if (t.second.wnd == wnd)
            return t.second.text;
    return {};
}

void CToolTipCtrl::Apply() {
    // Dereferences each stored window, so those objects must still exist.
    for (const auto& t : m_tools)
        if (QWidget* w = t.second.wnd->GetSafeHwnd())
            w->setToolTip(m_active ? QString::fromUtf8(t.second.text.c_str()) : QString());
}
