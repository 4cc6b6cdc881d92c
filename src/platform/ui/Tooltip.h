// Tooltips for windows.
//
// Contract kept: a CToolTipCtrl created for a window holds tools (a window and a text,
// with an id); while the control is active, resting the pointer on a tool's window shows
// its text; inactive, nothing is shown. UpdateTipText changes a tool's text. The pointer
// events reach the tooltip without relaying (RelayEvent is not needed).
#pragma once

#include "platform/ui/WinTypes.h"

#include <map>
#include <string>

class CWnd;

class CToolTipCtrl {
  public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    bool IsCreated() const { return m_parent != nullptr; }
    BOOL AddTool(CWnd* wnd, const std::string& text, const RECT* rect = nullptr, UINT id = 0);
    void UpdateTipText(const std::string& text, CWnd* wnd, UINT id = 0);
    void Activate(BOOL active);
    BOOL IsActive() const { return m_active; }
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    int SetMaxTipWidth(int width);
    // The text shown for `wnd` now: empty while inactive.
    std::string ShownText(CWnd* wnd) const;

  private:
    void Apply();
    CWnd* m_parent = nullptr;
    bool m_active = false;
    int m_maxWidth = -1;
    struct Tool {
        CWnd* wnd;
        std::string text;
    };
    std::map<UINT, Tool> m_tools;
};
