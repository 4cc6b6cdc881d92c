// The standard controls a dialog template creates: static, button and edit. The skin
// controls and the playlist derive from these (or from CWnd) and are bound to a template's
// control by id (CDialog::DDX_Control), which gives them its place, size, text and style.
//
// Contract kept:
// - CStatic draws its text (left-aligned, word-wrapped, over what is under it) or, with
//   SS_BITMAP, its bitmap at (0, 0). Without SS_NOTIFY it is transparent to the mouse (a
//   click goes to the window below it, as with the dialog's background); with SS_NOTIFY a
//   left button press sends WM_COMMAND (id, STN_CLICKED) to the parent.
// - CButton is a push button: the press captures the mouse and shows the pushed state
//   while the pointer stays on the button; releasing it there sends WM_COMMAND
//   (id, BN_CLICKED, lParam = the button) to the parent (Space does the same when it has
//   the focus). OnReflectClicked runs first; when it returns TRUE the parent is not told.
//   With BS_OWNERDRAW the button calls DrawItem with ODS_SELECTED while pushed and
//   ODS_FOCUS while focused; otherwise it draws a plain flat button (or check box).
// - CEdit is a single-line edit box (read-only with ES_READONLY). With an input filter,
//   an edit by the user (typing, deleting, pasting) whose result the filter refuses is
//   undone. Text set by the program is shown as it is; while it fails the filter, the
//   user's edits are taken until the text passes again.
#pragma once

#include "platform/ui/Wnd.h"

#include <functional>

class CStatic : public CWnd {
  public:
    CStatic() = default;
    ~CStatic() override;
    // A bitmap shown with SS_BITMAP; the static does not take ownership.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const { return m_hBitmap; }
    // Loads the template's image (bitmap resource `id`), owned by the static.
    void LoadTemplateImage(UINT id);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void StyleChanged() override;
    // Sets the colours of the text; TRUE means no background is painted behind it (the
    // default: the text sits on whatever is under the static).
    virtual BOOL CtlColor(CDC* dc);

  private:
    HBITMAP m_hBitmap = nullptr;
    HBITMAP m_ownBitmap = nullptr;
};

class CButton : public CWnd {
  public:
    CButton() = default;
    // BST_CHECKED (1) or BST_UNCHECKED (0), for check boxes.
    int GetCheck() const { return m_checked; }
    void SetCheck(int check);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonUp(UINT flags, CPoint p) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    void OnSetFocus(CWnd* old) override;
    void OnKillFocus(CWnd* next) override;
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual BOOL OnReflectClicked() { return FALSE; }
    bool IsPushed() const { return m_pushed; }

  private:
    void Click();
    void DrawPlain(CDC& dc, const CRect& rc);
    bool m_tracking = false; // left button went down on the button
    bool m_pushed = false;   // drawn pushed
    int m_checked = 0;
};

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

class CEdit : public CWnd {
  public:
    CEdit() = default;
    // Limit of the text in characters (0: none).
    void SetLimitText(UINT chars);
    void SetReadOnly(BOOL readOnly = TRUE);
    // accept(text): whether the edit may hold `text` (UTF-8). An empty function removes
    // the filter.
    using InputFilter = std::function<bool(const std::string& text)>;
    void SetInputFilter(InputFilter accept);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
};
