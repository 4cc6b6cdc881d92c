// CSkinSlider: the horizontal slider of the main window (seek and volume), drawn from two
// bitmaps: the active image left of the position, the channel image right of it.
//
// It subclasses a static control with SS_NOTIFY. A click jumps the position to the pointer
// and a drag follows it; the keys move it by 1, by the page or to the ends. The parent is
// told by posted messages (wParam = control id, lParam = position):
//   WM_SLIDER_MOVING  while dragging, whenever the position's pixel changes (also at once
//                     on the button-down when the clicked pixel is not the current one);
//   WM_SLIDER_MOVED   on release and after every handled key.
// Only the user-interface thread touches it. The range must have maximum > minimum.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Dc.h"

class CSkinSlider : public CStatic {
  public:
    CSkinSlider() = default;
    ~CSkinSlider() override;

    // Loads the channel and active images (bitmap resources; active id 0: none) and sizes
    // the control to the channel image. With `transparent` both are drawn through masks of
    // `colour`; colour 0xFF000000 means the colour of each image's pixel (sampleX, sampleY).
    // Channel id 0 drops the images. FALSE when an image cannot be loaded.
    BOOL SetChannelImages(UINT channelId, UINT activeId, BOOL transparent, COLORREF colour,
                          int sampleX, int sampleY);
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void SetRangeMin(int minimum, BOOL redraw = FALSE);
    void SetRangeMax(int maximum, BOOL redraw = FALSE);
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    // Clamped to the range (maximum first, then minimum); always repaints.
    void SetPos(int value);
    // The navigation keys (arrows, Home, End, Page Up, Page Down) move the slider while it
    // has the focus (the default), or are left to the owner's accelerators.
    void SetOwnsNavigationKeys(BOOL own) { m_bOwnKeys = own; }
    BOOL WantsKey(UINT vk) const override;
    int GetPos() const { return m_nPos; }
    // Returns the previous page.
    int SetPageSize(int page);
    void SetFocusFrame(BOOL draw, BOOL redraw = FALSE);
    void SetHorizontalMargins(int left, int right);

    // The position <-> pixel mapping of the travel (width minus the margins).
    int ValueToPixel(int value) const;
    int PixelToValue(int pixel) const;

  protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    void OnLButtonUp(UINT flags, CPoint p) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    void OnSetFocus(CWnd* old) override;
    void OnKillFocus(CWnd* next) override;
    void OnDestroy() override;

  private:
    void Notify(UINT msg);
    void DeleteImages();
    // Draws columns [x, x + w) of an image (through its mask when transparent).
    void DrawPart(CDC& target, CBitmap& image, CBitmap& mask, int x, int w);
    static BOOL MakeMask(CBitmap& image, CBitmap& mask, COLORREF colour, int sampleX, int sampleY);

    int m_nMax = 100;
    int m_nMin = 0;
    int m_nPos = 0;
    int m_nPage = 20;
    CRect m_rcClient;
    int m_nWidth = 0, m_nHeight = 0;
    // There is no thumb image and the slider is horizontal: the thumb's size and the top and
    // bottom margins would all be 0, so they are left out of the mapping.
    int m_nMarginLeft = 0, m_nMarginRight = 0;
    BOOL m_bDragging = FALSE;
    BOOL m_bHasFocus = FALSE;
    BOOL m_bFocusRectDrawn = FALSE;
    BOOL m_bFocusRect = TRUE;
    BOOL m_bEnabled = TRUE;
    BOOL m_bChannel = FALSE, m_bActive = FALSE;
    BOOL m_bTransparent = FALSE;
    BOOL m_bOwnKeys = TRUE;
    CBitmap m_bmChannel, m_bmChannelMask, m_bmActive, m_bmActiveMask;
};
