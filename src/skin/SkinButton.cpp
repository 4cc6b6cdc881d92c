/*
 * Keeps a hot and a normal image with their masks and paints them over a cached copy of the
 * parent's pixels. The input handlers change flags such as the hover and open-menu ones and
 * invalidate; DrawItem reads those flags at the next paint to pick the image and the pressed
 * offset. SetImages takes over the bitmaps and FreeImages releases them. The cached background
 * lasts until UseParentBackground or the destructor drops it, so position and size should be
 * settled before the first paint.
 */
#include "skin/SkinButton.h"

#include "skin/SkinMask.h"

CSkinButton::CSkinButton() {
    // Nothing is owned yet, so the slots are reset without deleting any handle.
    FreeImages(FALSE);
}

CSkinButton::~CSkinButton() {
    DiscardBackground();
    FreeImages(TRUE);
    m_Menu.DestroyMenu();
    // The window goes while the members its handlers use still exist.
    DestroyWindow();
}

// ---- configuration -------------------------------------------------------------------------

int CSkinButton::LoadImages(UINT hotId, COLORREF hotTransparent, UINT normalId,
                            COLORREF normalTransparent) {
    HBITMAP hot = LoadBitmapResource(hotId);
    HBITMAP normal = normalId ? LoadBitmapResource(normalId) : nullptr;
    // SetImages takes over both handles, on failure too, so nothing is released here.
    return SetImages(hot, hotTransparent, normal, normalTransparent);
}

void CSkinButton::FreeImages(BOOL release) {
    if (release) {
        for (Image& im : m_Images) {
            if (im.image)
                ::DeleteObject(im.image);
            if (im.mask)
                ::DeleteObject(im.mask);
        }
    }
    // With `release` FALSE the handles are merely forgotten.
    for (Image& im : m_Images)
        im = Image{};
}

int CSkinButton::SetImages(HBITMAP hot, COLORREF hotTransparent, HBITMAP normal,
                           COLORREF normalTransparent) {
    // The current images go first, so a failure below leaves the button with no image, not with
    // the previous ones.
    FreeImages(TRUE);
    if (!hot && normal)
        ::DeleteObject(normal); // handed over, but a button without a hot image has none
    if (hot) {
        const struct {
            HBITMAP bitmap;
            COLORREF transparent;
        } given[2] = {{hot, hotTransparent}, {normal, normalTransparent}};
        // Hot comes first, so when it fails the normal handle is not in a slot yet; both failure
        // paths put it there so that FreeImages deletes it too.
        for (int k = kHot; k <= kNormal; ++k) {
            if (!given[k].bitmap)
                continue;
            Image& im = m_Images[k];
            im.image = given[k].bitmap;
            im.transparent = given[k].transparent;
            BITMAP bm;
            // A bitmap without pixels is no bitmap.
            if (!::GetObject(im.image, sizeof bm, &bm) || im.image->image.isNull()) {
                if (k == kHot && normal)
                    m_Images[kNormal].image = normal; // released with the rest
                FreeImages(TRUE);
                return 1;
            }
            im.width = bm.bmWidth;
            im.height = bm.bmHeight;
            // BuildMask also blacks out the transparent pixels of im.image itself, which the
            // SRCPAINT step of DrawBitmapImage relies on.
            im.mask = BuildMask(im.image, im.width, im.height, im.transparent);
            if (!im.mask) {
                if (k == kHot && normal)
                    m_Images[kNormal].image = normal;
                FreeImages(TRUE);
                return 2;
            }
        }
    }
    Invalidate(TRUE);
    return 0;
}

void CSkinButton::SizeToImage() {
    const Image& hot = m_Images[kHot];
    if (!hot.image)
        return;
    // The picture fills the whole button, so a left margin would push its right edge out of the
    // window when there is a caption.
    m_nImageMarginX = m_nImageMarginY = 0;
    // SWP_NOMOVE makes the -1, -1 irrelevant. Nothing is redrawn here; the caller decides on the
    // repaint.
    SetWindowPos(nullptr, -1, -1, hot.width, hot.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

int CSkinButton::SetBorder(BOOL show, BOOL repaint) {
    m_bBorder = show;
    if (repaint)
        Invalidate();
    return 0;
}

void CSkinButton::UseParentBackground(BOOL repaint) {
    m_bParentBackground = TRUE;
    // Needed again whenever the button moves or changes size, since the kept pixels belong to the
    // old place.
    DiscardBackground();
    if (repaint)
        Invalidate();
}

void CSkinButton::Place(int x, int y, UINT hotId, COLORREF hotTransparent, UINT normalId,
                        COLORREF normalTransparent, BOOL repaint) {
    // The size given here does not matter: the button takes its image's size.
    MoveWindow(x, y, 0, 0);
    // The images must be loaded before SizeToImage, which does nothing without a hot image and
    // would leave the window at 0 x 0.
    LoadImages(hotId, hotTransparent, normalId, normalTransparent);
    SizeToImage();
    SetBorder(FALSE, FALSE);
    UseParentBackground(repaint);
}

void CSkinButton::DiscardBackground() {
    if (!m_bmpBack.GetSafeHandle())
        return;
    // A bitmap cannot be deleted while it is selected into a DC, so the DC gets its old bitmap
    // back first.
    m_dcBack.SelectObject(m_pOldBack);
    m_pOldBack = nullptr;
    m_bmpBack.DeleteObject();
    m_dcBack.DeleteDC();
}

void CSkinButton::EnsureTip() {
    // The tooltip needs the button's window, so it is made on first use, by SetTipText or a mouse
    // handler, and stays inactive until SetTipText turns it on.
    if (m_Tip.IsCreated() || !GetSafeHwnd())
        return;
    m_Tip.Create(this, 0);
    m_Tip.Activate(FALSE);
    m_Tip.SetMaxTipWidth(400);
}

void CSkinButton::SetTipText(LPCSTR text, BOOL activate) {
    // A null text changes nothing, not even whether the tip is active.
    if (!text)
        return;
    EnsureTip();
    // The tool covers the client area as it is at the first call, so the button should have its
    // final size by then. Later calls replace the text of tool 1 and leave its rectangle alone.
    if (m_Tip.GetToolCount() == 0) {
        CRect rc;
        GetClientRect(&rc);
        m_Tip.AddTool(this, text, &rc, 1);
    }
    m_Tip.UpdateTipText(text, this, 1);
    m_Tip.Activate(activate);
}

int CSkinButton::AttachMenu(UINT menuId, CWnd* owner, int style, UINT toolbarId, int iconWidth,
                            int iconHeight, COLORREF iconBackground, BOOL repaint) {
    // The old menu and owner go first and the new owner is set last, so after a failure the button
    // has neither.
    m_Menu.DestroyMenu();
    m_pMenuOwner = nullptr;
    m_bMenuOpen = FALSE;
    if (menuId != 0) {
        // Both are static calls made without m_Menu, so the style is not a setting of this button
        // alone.
        CMenuKit::SetMenuDrawMode(style);
        CMenuKit::SetSelectDisableMode(style);
        if (!m_Menu.LoadMenu(menuId))
            return 1;
        if (toolbarId != 0) {
            m_Menu.SetBitmapBackground(iconBackground);
            m_Menu.SetIconSize(iconWidth, iconHeight);
            if (!m_Menu.LoadToolbar(toolbarId)) {
                // A menu whose toolbar fails is dropped whole, not kept without icons.
                m_Menu.DestroyMenu();
                return 1;
            }
        }
        m_pMenuOwner = owner;
    }
    if (repaint)
        Invalidate();
    return 0;
}

void CSkinButton::PreSubclassWindow() {
    // The low style bits hold the button type. It must be read before ModifyStyle replaces it with
    // BS_OWNERDRAW, the type that gets DrawItem called.
    if ((GetStyle() & 0x1F) == BS_DEFPUSHBUTTON)
        m_bDefault = TRUE;
    ModifyStyle(0x1F, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

// ---- painting ------------------------------------------------------------------------------

void CSkinButton::CopyParentBackground(CDC* dc) {
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CClientDC parentDc(parent);
    CRect rc, wr;
    GetClientRect(&rc);
    GetWindowRect(&wr);
    // Turns the button's screen rectangle into parent client coordinates, the source of the copy:
    // a button placed at (40, 12) takes the parent's pixels from (40, 12) and paints them at its
    // own (0, 0).
    parent->ScreenToClient(&wr);
    const int w = rc.Width(), h = rc.Height();
    if (!m_bmpBack.GetSafeHandle()) {
        // Taken once: later paints show the same pixels whatever the parent draws meanwhile.
        m_dcBack.CreateCompatibleDC(&parentDc);
        if (!m_bmpBack.CreateCompatibleBitmap(&parentDc, w, h))
            return;
        // The bitmap stays selected between paints; DiscardBackground undoes this.
        m_pOldBack = m_dcBack.SelectObject(&m_bmpBack);
        m_dcBack.BitBlt(0, 0, w, h, &parentDc, wr.left, wr.top, SRCCOPY);
    }
    dc->BitBlt(0, 0, w, h, &m_dcBack, 0, 0, SRCCOPY);
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    CDC* dc = CDC::FromHandle(dis->hDC);
    m_bPressed = (dis->itemState & ODS_SELECTED) != 0;
    // The button looks held down for as long as its menu is open, although the mouse button is up
    // by then.
    if (m_bMenuOpen && m_Menu.IsLoaded())
        m_bPressed = TRUE;
    m_bFocused = (dis->itemState & ODS_FOCUS) != 0;

    CRect item = dis->rcItem;
    dc->SetBkMode(TRANSPARENT);
    if (m_bParentBackground)
        CopyParentBackground(dc);
    else
        dc->FillSolidRect(&item, GetSysColor(COLOR_BTNFACE));

    const std::string text = GetWindowText();
    // The caption starts with the whole item; DrawBitmapImage then moves its left edge past the
    // image, so the image has to be drawn before the text.
    CRect caption = dis->rcItem;
    if (m_Images[kHot].image) {
        // Blitting a monochrome mask turns its 1 bits into the background colour. White under
        // SRCAND keeps the target there.
        dc->SetBkColor(RGB(255, 255, 255));
        DrawBitmapImage(dc, !text.empty(), &item, &caption, m_bPressed);
    }
    if (!text.empty())
        DrawCaption(dc, text.c_str(), &item, &caption, m_bPressed);
}

void CSkinButton::ComputeImageRect(BOOL hasCaption, const RECT* item, RECT* caption, BOOL pressed,
                                   int width, int height, RECT* image) const {
    // Without a caption the image is centred; with one it sits at the left margin and the caption
    // starts at its right edge. A 16 x 16 image in a 60 x 20 item with a caption and margin 3 gets
    // left 3, top 2, and the caption starts at 19; pressed, the image moves to (4, 3).
    const CRect it(*item);
    CRect r = it;
    if (!hasCaption) {
        r.left += (it.Width() - width) / 2;
    } else {
        r.left += m_nImageMarginX;
        caption->left += m_nImageMarginX + width;
    }
    r.top += (it.Height() - height) / 2;
    r.right = r.left + width;
    r.bottom = r.top + height;
    if (pressed)
        r.OffsetRect(m_nPressOffsetX, m_nPressOffsetY);
    *image = r;
}

void CSkinButton::DrawBitmapImage(CDC* dc, BOOL hasCaption, const RECT* item, RECT* caption,
                                  BOOL pressed) {
    const Image& im =
        (pressed || m_bHovering || !m_Images[kNormal].image) ? m_Images[kHot] : m_Images[kNormal];
    CRect r;
    ComputeImageRect(hasCaption, item, caption, pressed, im.width, im.height, &r);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    // The mask first blackens the target under the opaque pixels, then the image is ORed into that
    // hole. In the other order the mask would wipe out the image just drawn.
    HBITMAP old = mem.SelectObject(im.mask);
    dc->BitBlt(r.left, r.top, im.width, im.height, &mem, 0, 0, SRCAND);
    mem.SelectObject(im.image);
    dc->BitBlt(r.left, r.top, im.width, im.height, &mem, 0, 0, SRCPAINT);
    mem.SelectObject(old);
}

void CSkinButton::DrawCaption(CDC* dc, LPCSTR text, const RECT*, RECT* caption, BOOL pressed) {
    // The cast requires `caption` to point to a real CRect, as the one from DrawItem does.
    CRect& rc = *static_cast<CRect*>(caption);
    if (pressed)
        rc.OffsetRect(m_nPressOffsetX, m_nPressOffsetY);
    const CRect kept = rc;
    // DT_CALCRECT draws nothing and shrinks rc to the text, which is then centred in the kept
    // area: a 40 x 13 text in 60 x 21 moves by (10, 4).
    dc->DrawText(text, -1, &rc, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    rc.OffsetRect((kept.Width() - rc.Width()) / 2, (kept.Height() - rc.Height()) / 2);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc->DrawText(text, -1, &rc, DT_WORDBREAK | DT_CENTER);
}

// ---- input ---------------------------------------------------------------------------------

void CSkinButton::OnMouseMove(UINT flags, CPoint p) {
    EnsureTip();
    CButton::OnMouseMove(flags, p);
    POINT screen = p;
    ClientToScreen(&screen);
    // While the button has the mouse captured, moves arrive from outside it too, so the window
    // under the pointer decides. Once a held drag has left and ended the hover, coming back does
    // not restart it until the mouse button is up.
    CWnd* under = WindowFromPoint(screen);
    // A button held down elsewhere and dragged over this one does not make it hot.
    if ((flags & MK_LBUTTON) && !m_bHovering)
        return;
    if (under == this) {
        if (m_bHovering)
            return;
        m_bHovering = TRUE;
        Invalidate(TRUE);
        // A leave request is used up when it fires, so each new hover makes its own.
        TrackMouseLeave();
    } else {
        EndHover();
    }
}

void CSkinButton::OnMouseLeave() {
    EndHover();
}

void CSkinButton::EndHover() {
    // Several handlers may report the end of one hover; just the first of them repaints.
    if (!m_bHovering)
        return;
    m_bHovering = FALSE;
    Invalidate(TRUE);
}

void CSkinButton::OnLButtonDown(UINT flags, CPoint p) {
    EnsureTip();
    CButton::OnLButtonDown(flags, p);
}

void CSkinButton::OnKillFocus(CWnd* next) {
    CButton::OnKillFocus(next);
    EndHover();
}

void CSkinButton::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CButton::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE)
        EndHover();
}

void CSkinButton::OnEnable(BOOL enable) {
    if (!enable) {
        // The focus must not stay on a disabled button.
        if (CWnd* parent = GetParent())
            if (GetFocus() == this)
                parent->SetFocus();
        // A disabled window gets no mouse input, so the hover cannot be left to end with the next
        // move.
        EndHover();
    }
    CButton::OnEnable(enable);
}

BOOL CSkinButton::OnReflectClicked() {
    SetFocus();
    if (m_Menu.IsLoaded()) {
        CRect rc;
        GetWindowRect(&rc);
        // TrackPopupMenu runs its own message loop until the menu closes. The flag is set before
        // it so that paints during that time show the button pressed.
        m_bMenuOpen = TRUE;
        Invalidate(TRUE);
        UINT cmd = 0;
        if (CMenu* popup = m_Menu.GetSubMenu(0))
            cmd = static_cast<UINT>(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON |
                                                              TPM_NONOTIFY | TPM_RETURNCMD,
                                                          rc.left, rc.bottom, this));
        m_bMenuOpen = FALSE;
        Invalidate(TRUE);
        // TPM_RETURNCMD hands back the chosen id, 0 when the menu was dismissed, and TPM_NONOTIFY
        // keeps the menu from sending it. It is posted, so the owner acts after this click is
        // finished; the zero high word marks a menu command.
        if (cmd != 0 && m_pMenuOwner)
            m_pMenuOwner->PostMessage(WM_COMMAND, cmd & 0xFFFF, 0);
    }
    return FALSE; // the parent is told of the click as well
}
