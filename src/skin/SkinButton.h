// CSkinButton: the owner-drawn bitmap push button of the skinned windows.
//
// It paints itself entirely: a copy of the parent's pixels under it (taken at the first
// paint and kept), then the hot image while the pointer is over it or it is pressed (the
// normal image otherwise, or the hot one when there is none) through a transparency mask,
// then its window text in black. A button can drop down a popup menu of its own and post
// the chosen command to an owner window, and can show a tooltip. A click reaches the parent
// as the ordinary BN_CLICKED command.
//
// Configure it after binding (DDX_Control): MoveWindow, LoadImages, SizeToImage,
// SetBorder(FALSE, FALSE), UseParentBackground (the skinned windows do these five in one
// call, Place), then SetTipText or AttachMenu.
// Only the user-interface thread touches it.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Tooltip.h"

class CSkinButton : public CButton {
  public:
    CSkinButton();
    ~CSkinButton() override;

    // Loads bitmap resources (normal id 0: no normal image) and calls SetImages.
    int LoadImages(UINT hotId, COLORREF hotTransparent, UINT normalId, COLORREF normalTransparent);
    // Takes ownership of the images. 0 success, 1 an image is not a valid bitmap, 2 a mask
    // cannot be made; on 1 and 2 every image is released. A null hot image releases the
    // current images and returns 0.
    int SetImages(HBITMAP hot, COLORREF hotTransparent, HBITMAP normal, COLORREF normalTransparent);
    // The button takes the hot image's size, with no image margins.
    void SizeToImage();
    int SetBorder(BOOL show, BOOL repaint);
    // Paint the background from the parent's pixels, taken again at the next paint.
    void UseParentBackground(BOOL repaint);
    // The five steps of a skinned window's button: at (x, y) at the hot image's size,
    // with these images, no border, the parent's pixels behind it.
    void Place(int x, int y, UINT hotId, COLORREF hotTransparent, UINT normalId,
               COLORREF normalTransparent, BOOL repaint);
    void SetTipText(LPCSTR text, BOOL activate);
    // 0 success, 1 the menu or the toolbar cannot be loaded. Menu id 0: no menu.
    int AttachMenu(UINT menuId, CWnd* owner, int style, UINT toolbarId, int iconWidth,
                   int iconHeight, COLORREF iconBackground, BOOL repaint);

    bool HasImage() const { return m_Images[kHot].image != nullptr; }
    bool IsHovering() const { return m_bHovering != 0; }
    bool IsMenuOpen() const { return m_bMenuOpen != 0; }
    const CToolTipCtrl& GetToolTip() const { return m_Tip; }

  protected:
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    virtual void DrawBitmapImage(CDC* dc, BOOL hasCaption, const RECT* item, RECT* caption,
                                 BOOL pressed);
    virtual void DrawCaption(CDC* dc, LPCSTR text, const RECT* item, RECT* caption, BOOL pressed);

    BOOL OnReflectClicked() override;
    void OnMouseMove(UINT flags, CPoint p) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnKillFocus(CWnd* next) override;
    void OnEnable(BOOL enable) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;

  private:
    enum { kHot = 0, kNormal = 1 };
    struct Image {
        HBITMAP image = nullptr;
        int width = 0, height = 0;
        HBITMAP mask = nullptr;
        COLORREF transparent = 0;
    };

    void FreeImages(BOOL release);
    void EndHover();
    void EnsureTip();
    void CopyParentBackground(CDC* dc);
    void DiscardBackground();
    void ComputeImageRect(BOOL hasCaption, const RECT* item, RECT* caption, BOOL pressed, int width,
                          int height, RECT* image) const;

    int m_nImageMarginX = 3, m_nImageMarginY = 3;
    int m_nPressOffsetX = 1, m_nPressOffsetY = 1;
    BOOL m_bHovering = FALSE;
    BOOL m_bParentBackground = FALSE;
    BOOL m_bPressed = FALSE, m_bFocused = FALSE;
    BOOL m_bDefault = FALSE;
    BOOL m_bBorder = TRUE;
    CWnd* m_pMenuOwner = nullptr;
    BOOL m_bMenuOpen = FALSE;
    CMenuKit m_Menu;
    CToolTipCtrl m_Tip;
    CDC m_dcBack;
    CBitmap m_bmpBack;
    CBitmap* m_pOldBack = nullptr;
    Image m_Images[2];
};
