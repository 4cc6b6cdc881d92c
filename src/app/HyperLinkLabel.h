// CHyperLinkLabel: a static text that works as a link. Blue (RGB 0, 0, 238); red while the
// pointer is over it, back to blue within 100 ms after the pointer has left (a timer polls
// the pointer); a hand cursor over it; a click reaches the parent as WM_COMMAND with the
// label's id (it has SS_NOTIFY). The text is drawn over whatever is under it.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Cursor.h"

class CHyperLinkLabel : public CStatic {
  public:
    static constexpr COLORREF kNormalColour = RGB(0, 0, 238);
    static constexpr COLORREF kHoverColour = RGB(255, 0, 0);
    static constexpr UINT_PTR kHoverTimer = 1;
    static constexpr UINT kHoverMs = 100;

    CHyperLinkLabel() = default;
    BOOL DestroyWindow() override;
    bool IsHovering() const { return m_bHover != 0; }

  protected:
    void PreSubclassWindow() override;
    BOOL CtlColor(CDC* dc) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor() override;

  private:
    int m_bHover = 0;
    HCURSOR m_hCursor = nullptr;
};
