/*
 * Turns mouse and key input into a position, a repaint and a message posted to the parent. Drags
 * and keys both pass through SetPos, so the value Notify posts has been clamped; a SetPos call
 * from outside posts nothing. SetChannelImages has to succeed before the mapping is of use,
 * because it sets the width that ValueToPixel and PixelToValue work with. OnPaint uses the same
 * mapping to find the column where the active image ends and the channel image begins.
 */
#include "skin/SkinSlider.h"

#include "skin/SkinMask.h"

#include <cmath>

namespace {
// RGB() leaves the top byte 0, so no ordinary colour equals this value.
constexpr COLORREF kSampleColour = 0xFF000000; // take the colour from the sample pixel
}

CSkinSlider::~CSkinSlider() {
    // The window goes first, so no paint can come after the images are deleted.
    DestroyWindow();
    DeleteImages();
}

void CSkinSlider::DeleteImages() {
    m_bmChannel.DeleteObject();
    m_bmChannelMask.DeleteObject();
    m_bmActive.DeleteObject();
    m_bmActiveMask.DeleteObject();
}

void CSkinSlider::OnDestroy() {
    CStatic::OnDestroy();
    DeleteImages();
}

BOOL CSkinSlider::MakeMask(CBitmap& image, CBitmap& mask, COLORREF colour, int sampleX,
                           int sampleY) {
    // The old mask goes first: after a failure there is none, and DrawPart copies the image
    // opaquely.
    mask.DeleteObject();
    BITMAP bm;
    if (!image.GetBitmap(&bm))
        return FALSE;
    if (colour == kSampleColour) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HBITMAP old = dc.SelectObject(image.GetSafeHandle());
        // Must be read before BuildMask, which turns the transparent pixels black.
        colour = dc.GetPixel(sampleX, sampleY);
        // BuildMask selects the image into a DC of its own, and a bitmap can be in just one DC at
        // a time.
        dc.SelectObject(old);
    }
    HBITMAP m = BuildMask(image.GetSafeHandle(), bm.bmWidth, bm.bmHeight, colour);
    return m ? mask.Attach(m) : FALSE;
}

BOOL CSkinSlider::SetChannelImages(UINT channelId, UINT activeId, BOOL transparent, COLORREF colour,
                                   int sampleX, int sampleY) {
    if (channelId == 0) {
        // The control keeps its size; with the flag off OnPaint draws no image.
        m_bChannel = FALSE;
        DeleteImages();
        return TRUE;
    }
    m_bmChannel.DeleteObject();
    if (!m_bmChannel.LoadBitmap(channelId))
        return FALSE;
    if (transparent)
        MakeMask(m_bmChannel, m_bmChannelMask, colour, sampleX, sampleY);
    if (activeId != 0) {
        m_bmActive.DeleteObject();
        if (!m_bmActive.LoadBitmap(activeId)) {
            // Without its active image the channel is not kept either.
            m_bmChannel.DeleteObject();
            if (transparent)
                m_bmChannelMask.DeleteObject();
            return FALSE;
        }
        if (transparent)
            MakeMask(m_bmActive, m_bmActiveMask, colour, sampleX, sampleY);
        m_bActive = TRUE;
    } else {
        m_bActive = FALSE;
    }
    // The channel image sets the size. DrawPart takes the same columns from either image, so the
    // active one should be just as large.
    BITMAP bm;
    m_bmChannel.GetBitmap(&bm);
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight;
    SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(&m_rcClient);
    m_bTransparent = transparent;
    m_bChannel = TRUE;
    return TRUE;
}

void CSkinSlider::SetRange(int minimum, int maximum, BOOL redraw) {
    // One repaint at most, after both ends are set. The position is not clamped here, so call
    // SetPos after narrowing the range.
    SetRangeMin(minimum, FALSE);
    SetRangeMax(maximum, redraw);
}

void CSkinSlider::SetRangeMin(int minimum, BOOL redraw) {
    m_nMin = minimum;
    if (redraw)
        Invalidate();
}

void CSkinSlider::SetRangeMax(int maximum, BOOL redraw) {
    m_nMax = maximum;
    if (redraw)
        Invalidate();
}

void CSkinSlider::SetPos(int value) {
    m_nPos = value;
    // Callers may pass values beyond the ends and rely on this.
    if (m_nPos > m_nMax)
        m_nPos = m_nMax;
    if (m_nPos < m_nMin)
        m_nPos = m_nMin;
    Invalidate();
}

int CSkinSlider::SetPageSize(int page) {
    const int old = m_nPage;
    m_nPage = page;
    return old;
}

void CSkinSlider::SetFocusFrame(BOOL draw, BOOL redraw) {
    m_bFocusRect = draw;
    if (redraw)
        Invalidate();
}

void CSkinSlider::SetHorizontalMargins(int left, int right) {
    m_nMarginLeft = left;
    m_nMarginRight = right;
}

int CSkinSlider::ValueToPixel(int value) const {
    // With width 200, margins of 10 and range 0 to 100, value 25 maps to 10 + 0.25 * 180 = 55.
    // Subtracting in double keeps a very wide range from overflowing int.
    const double span = m_nWidth - m_nMarginLeft - m_nMarginRight;
    const double range = static_cast<double>(m_nMax) - m_nMin;
    if (range == 0)
        return m_nMarginLeft; // an empty range has nowhere to go
    return m_nMarginLeft +
           static_cast<int>(std::trunc((static_cast<double>(value) - m_nMin) / range * span));
}

int CSkinSlider::PixelToValue(int pixel) const {
    // Truncation makes this an inexact inverse: at width 300 without margins and range 0 to 100,
    // pixel 50 gives value 16, which maps back to pixel 48.
    const double span = m_nWidth - m_nMarginLeft - m_nMarginRight;
    if (span == 0)
        return m_nMin;
    const double range = static_cast<double>(m_nMax) - m_nMin;
    return static_cast<int>(
        std::trunc((static_cast<double>(pixel) - m_nMarginLeft) / span * range + m_nMin));
}

void CSkinSlider::Notify(UINT msg) {
    // Posted, so the parent handles it later; the message carries the position of this moment,
    // which GetPos may have left behind by then.
    if (CWnd* parent = GetParent())
        parent->PostMessage(msg, GetDlgCtrlID(), static_cast<LPARAM>(m_nPos));
}

// ---- mouse ---------------------------------------------------------------------------------

void CSkinSlider::OnLButtonDown(UINT flags, CPoint p) {
    if (!m_bEnabled)
        return;
    // The capture keeps the drag going outside the control and brings the button-up here.
    SetCapture();
    SetFocus();
    // Must be set before OnMouseMove, which ignores moves outside a drag.
    m_bDragging = TRUE;
    OnMouseMove(flags, p); // the position jumps to the clicked pixel
    Invalidate();
    CStatic::OnLButtonDown(flags, p);
}

void CSkinSlider::OnMouseMove(UINT flags, CPoint p) {
    if (!m_bDragging || !m_bEnabled)
        return;
    // Under capture p.x can be negative or beyond the width, so it is held within the travel.
    int x = p.x;
    if (x < m_nMarginLeft)
        x = m_nMarginLeft;
    if (x > m_nWidth - m_nMarginRight)
        x = m_nWidth - m_nMarginRight;
    // Pixels are compared, not values. Where several pixels share one value, the same position may
    // be posted again.
    if (x != ValueToPixel(m_nPos)) {
        SetPos(PixelToValue(x));
        Notify(WM_SLIDER_MOVING);
    }
    CStatic::OnMouseMove(flags, p);
}

void CSkinSlider::OnLButtonUp(UINT flags, CPoint p) {
    if (!m_bEnabled)
        return;
    ReleaseCapture();
    m_bDragging = FALSE;
    Invalidate();
    // Posted whether or not the position changed.
    Notify(WM_SLIDER_MOVED);
    CStatic::OnLButtonUp(flags, p);
}

// ---- keyboard ------------------------------------------------------------------------------

BOOL CSkinSlider::WantsKey(UINT vk) const {
    // Keep this list in step with the cases of OnKeyDown, which does not check m_bOwnKeys itself.
    switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return m_bOwnKeys;
    default:
        return FALSE;
    }
}

void CSkinSlider::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    if (!m_bEnabled)
        return;
    // The new value may pass an end; SetPos brings it back: 90 plus a page of 20 gives 110, then
    // 100. WM_SLIDER_MOVED follows even if the position was already at that end.
    int value;
    switch (vk) {
    case VK_PRIOR:
        value = m_nPos - m_nPage;
        break;
    case VK_NEXT:
        value = m_nPos + m_nPage;
        break;
    case VK_END:
        value = m_nMax;
        break;
    case VK_HOME:
        value = m_nMin;
        break;
    case VK_LEFT:
    case VK_UP:
        value = m_nPos - 1;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        value = m_nPos + 1;
        break;
    default:
        CStatic::OnKeyDown(vk, repeat, flags);
        return;
    }
    SetPos(value);
    Notify(WM_SLIDER_MOVED);
}

void CSkinSlider::OnSetFocus(CWnd* old) {
    CStatic::OnSetFocus(old);
    m_bHasFocus = TRUE;
    Invalidate();
}

void CSkinSlider::OnKillFocus(CWnd* next) {
    CStatic::OnKillFocus(next);
    m_bHasFocus = FALSE;
    Invalidate();
}

// ---- painting ------------------------------------------------------------------------------

void CSkinSlider::DrawPart(CDC& target, CBitmap& image, CBitmap& mask, int x, int w) {
    // An empty width is normal: at either end of the travel one of the two parts may have no
    // columns.
    if (w <= 0 || !image.GetSafeHandle())
        return;
    CDC src;
    src.CreateCompatibleDC(&target);
    if (m_bTransparent && mask.GetSafeHandle()) {
        // The mask clears the opaque pixels to black before the image is ORed in; this order is
        // required.
        CBitmap* old = src.SelectObject(&mask);
        target.BitBlt(x, 0, w, m_nHeight, &src, x, 0, SRCAND);
        src.SelectObject(&image);
        target.BitBlt(x, 0, w, m_nHeight, &src, x, 0, SRCPAINT);
        src.SelectObject(old);
    } else {
        CBitmap* old = src.SelectObject(&image);
        target.BitBlt(x, 0, w, m_nHeight, &src, x, 0, SRCCOPY);
        src.SelectObject(old);
    }
}

void CSkinSlider::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width(), h = rc.Height();

    // Everything is drawn off screen and copied in one go, so that dragging does not flicker.
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&dc, w, h);
    CBitmap* oldPicture = mem.SelectObject(&picture);
    if (m_bTransparent)
        mem.BitBlt(0, 0, w, h, &dc, 0, 0, SRCCOPY); // what is on the screen under it
    else
        mem.FillSolidRect(&rc, dc.GetBkColor());

    if (m_bFocusRectDrawn && (m_bTransparent || !m_bChannel)) {
        mem.DrawFocusRect(&rc); // inverting again removes the copied frame
        m_bFocusRectDrawn = FALSE;
    }

    if (m_bChannel) {
        // These colours turn mask bits of 1 into white and 0 into black, as DrawPart's SRCAND
        // needs.
        mem.SetBkColor(RGB(255, 255, 255));
        mem.SetTextColor(RGB(0, 0, 0));
        if (m_bActive && m_bEnabled) {
            // At width 200 and range 0 to 100, position 25 gives px 50: the active image covers
            // columns 0 to 49, the channel 50 to 199.
            const int px = ValueToPixel(m_nPos);
            DrawPart(mem, m_bmChannel, m_bmChannelMask, px, m_nWidth - px);
            DrawPart(mem, m_bmActive, m_bmActiveMask, 0, px);
        } else {
            DrawPart(mem, m_bmChannel, m_bmChannelMask, 0, m_nWidth);
        }
    }

    if (m_bFocusRect && m_bHasFocus && m_bEnabled) {
        mem.DrawFocusRect(&m_rcClient);
        // Remembered because the next paint may copy this frame from the screen along with the
        // background.
        m_bFocusRectDrawn = TRUE;
    }

    dc.BitBlt(0, 0, w, h, &mem, 0, 0, SRCCOPY);
    // `picture` is destroyed before `mem`, so it must be out of the DC by then.
    mem.SelectObject(oldPicture);
}
