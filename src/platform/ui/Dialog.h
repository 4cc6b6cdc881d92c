// CDialog: a window made from a dialog template (see Resources.h and res/).
//
// Contract kept:
// - Create(template, owner) makes a modeless dialog: the window (OnCreate runs before any
//   control exists), then the template's controls in template order (the first one on
//   top), then OnInitDialog; the window is shown when the template has WS_VISIBLE.
//   DoModal does the same, shows the window and runs a loop until EndDialog or the quit
//   message, then destroys the window and returns EndDialog's value.
// - A dialog with a caption has a fixed size: the template's, grown where needed so that
//   every control lies 4 dialog units inside the right and bottom edges. It opens centred
//   over the window it belongs to (its owner, else the active window), on screen, and stays
//   above that window (see DialogOwner.h).
// - Positions and sizes are dialog units converted with the dialog font's base units:
//   x and widths by MulDiv(v, base x, 4), y and heights by MulDiv(v, base y, 8), rounding
//   halves away from zero. "宋体" (a fixed-pitch face whose half-width glyphs are half its
//   height) gives (ceil(px / 2), px) for a height of px pixels: 9 point is 12 pixels, so
//   6 x 12. Other faces are measured.
// - CDialog::OnInitDialog binds the controls (DoDataExchange): DDX_Control(id, object)
//   hands the template's control with that id to `object`, which makes its own widget at
//   the same place, size, text, style, visibility and stacking position and then runs its
//   PreSubclassWindow. DDX_Text copies a control's text to or from a string.
// - WM_COMMAND ids without a handler in the message map: IDOK runs OnOK, IDCANCEL OnCancel.
//   Enter sends IDOK and Escape IDCANCEL when the focused control does not use the key;
//   closing the window from the window manager is IDCANCEL too. The base OnOK / OnCancel
//   end the dialog: a modal loop returns, a modeless window is destroyed.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Wnd.h"

#include <memory>
#include <vector>

class QEventLoop;

int MulDiv(int a, int b, int c);
// The dialog base units of a face at a point size (see above).
CSize DialogBaseUnits(const std::string& face, int pointSize);

class CDialog : public CWnd {
  public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    using CWnd::Create;
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    int DoModal();
    void EndDialog(int result);
    BOOL UpdateData(BOOL save = TRUE);

    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    void MapDialogRect(RECT* rc) const;
    CSize GetBaseUnits() const { return m_baseUnits; }
    UINT GetTemplateId() const { return m_nIDTemplate; }
    const DialogTemplate* GetTemplate() const { return m_template; }

  protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange() {}
    virtual void OnOK();
    virtual void OnCancel();
    void DDX_Control(int id, CWnd& control);
    void DDX_Text(int id, std::string& value);
    // TRUE while UpdateData(TRUE) reads the controls.
    BOOL m_bSaveAndValidate = FALSE;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    void OnClose() override;
    void OnPaint() override;

  private:
    void CreateControls();
    const DialogItem* ItemOf(const CWnd* control) const;

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    const DialogTemplate* m_template = nullptr;
    CFont m_font;
    CSize m_baseUnits{6, 12};
    std::vector<std::unique_ptr<CWnd>> m_ownedControls;
    std::vector<std::pair<const CWnd*, const DialogItem*>> m_items;
    QEventLoop* m_loop = nullptr;
    int m_result = IDCANCEL;
};
