/*
 * Implements static, button and edit controls on top of Qt widgets. The first two draw themselves
 * in OnPaint: a change of bitmap, check or pushed state is stored and followed by Invalidate, and
 * a click goes to the parent as WM_COMMAND with the control in LPARAM. The edit leaves drawing and
 * typing to a QLineEdit and passes its settings on to it. The style bits steer all three, some
 * read when the widget is created, others at each paint or click.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Dc.h"
#include "platform/ui/WndWidget.h"

#include <QLineEdit>
#include <QValidator>

// ---- CStatic ---------------------------------------------------------------------------------

CStatic::~CStatic() {
    // The window goes first, so that no paint can come for a bitmap already deleted.
    DestroyWindow();
    if (m_ownBitmap)
        ::DeleteObject(m_ownBitmap);
}

QWidget* CStatic::CreateWidget(QWidget* parent) {
    QWidget* w = CWnd::CreateWidget(parent);
    // Without SS_NOTIFY the mouse goes through to the widget beneath, and OnLButtonDown is not
    // reached by it.
    w->setAttribute(Qt::WA_TransparentForMouseEvents, !(m_style & SS_NOTIFY));
    return w;
}

void CStatic::StyleChanged() {
    if (QWidget* w = GetSafeHwnd())
        w->setAttribute(Qt::WA_TransparentForMouseEvents, !(m_style & SS_NOTIFY));
}

// The caller keeps ownership of what it sets here. The handle returned may be the one
// LoadTemplateImage made, which this control deletes itself.
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
    HBITMAP old = m_hBitmap;
    m_hBitmap = bitmap;
    Invalidate();
    return old;
}

void CStatic::LoadTemplateImage(UINT id) {
    if (m_ownBitmap) {
        // Only the control's own image is taken off display before it is deleted; a bitmap the
        // caller has set since stays shown.
        if (m_hBitmap == m_ownBitmap)
            m_hBitmap = nullptr;
        ::DeleteObject(m_ownBitmap);
    }
    m_ownBitmap = id ? LoadBitmapResource(id) : nullptr;
    if (m_ownBitmap)
        SetBitmap(m_ownBitmap);
}

// TRUE makes OnPaint refresh the background from the parent before the text is drawn; FALSE makes
// it fill with the button face colour.
BOOL CStatic::CtlColor(CDC* dc) {
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
    return TRUE;
}

void CStatic::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // The low five bits are the kind of static, one value and not flags, so they are compared as a
    // whole.
    if ((m_style & 0x1F) == SS_BITMAP) {
        if (m_hBitmap) {
            CDC mem;
            mem.CreateCompatibleDC(&dc);
            HBITMAP old = mem.SelectObject(m_hBitmap);
            dc.BitBlt(0, 0, m_hBitmap->image.width(), m_hBitmap->image.height(), &mem, 0, 0,
                      SRCCOPY);
            // The bitmap is selected out again before `mem` is destroyed, since it outlives this
            // paint.
            mem.SelectObject(old);
        }
        return;
    }
    if (CtlColor(&dc))
        RefreshFromParent();
    else
        dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    dc.DrawText(GetWindowText(), &rc, DT_LEFT | DT_WORDBREAK);
}

void CStatic::OnLButtonDown(UINT, CPoint) {
    if ((m_style & SS_NOTIFY) && GetParent())
        GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, STN_CLICKED),
                                 reinterpret_cast<LPARAM>(this));
}

// ---- CButton ---------------------------------------------------------------------------------

QWidget* CButton::CreateWidget(QWidget* parent) {
    QWidget* w = CWnd::CreateWidget(parent);
    w->setFocusPolicy((m_style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    return w;
}

void CButton::SetCheck(int check) {
    // Stored as exactly 0 or 1, whatever nonzero value is passed.
    m_checked = check ? 1 : 0;
    Invalidate();
}

void CButton::OnLButtonDown(UINT, CPoint) {
    // The capture keeps moves and the release coming here once the pointer leaves the button;
    // `m_tracking` tells them from those of a press begun elsewhere.
    SetCapture();
    SetFocus();
    m_tracking = true;
    m_pushed = true;
    Invalidate();
}

void CButton::OnMouseMove(UINT, CPoint p) {
    if (!m_tracking)
        return;
    CRect rc;
    GetClientRect(&rc);
    const bool inside = rc.PtInRect(p);
    // Repaints only when the pointer crosses the edge, not on each move. Dragging back in shows
    // the button pushed again.
    if (inside != m_pushed) {
        m_pushed = inside;
        Invalidate();
    }
}

void CButton::OnLButtonUp(UINT, CPoint p) {
    if (!m_tracking)
        return;
    m_tracking = false;
    ReleaseCapture();
    CRect rc;
    GetClientRect(&rc);
    const bool click = rc.PtInRect(p);
    m_pushed = false;
    Invalidate();
    // Comes last, with the capture released and the flags settled, because the parent's handler
    // may run arbitrary code; nothing here touches the button afterwards.
    if (click)
        Click();
}

void CButton::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    if (vk == 0x20) {
        Click();
        return;
    }
    CWnd::OnKeyDown(vk, repeat, flags);
}

void CButton::OnSetFocus(CWnd*) {
    Invalidate();
}
void CButton::OnKillFocus(CWnd*) {
    // A mouse press still being tracked keeps its pushed look when the focus goes; otherwise the
    // flag is cleared.
    m_pushed = m_tracking && m_pushed;
    Invalidate();
}

void CButton::Click() {
    // The check changes before anyone is told, so a handler that reads it gets the new state.
    if ((m_style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
        SetCheck(!m_checked);
    // True means the button's own class has dealt with the click, and the parent gets no message.
    if (OnReflectClicked())
        return;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, BN_CLICKED),
                            reinterpret_cast<LPARAM>(this));
}

void CButton::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if ((m_style & BS_TYPEMASK) == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = m_nID;
        dis.itemAction = ODA_DRAWENTIRE;
        // The state is worked out afresh at each paint, so DrawItem has to draw the whole item
        // from these bits.
        dis.itemState = (m_pushed ? ODS_SELECTED : 0) |
                        (GetSafeHwnd() && GetSafeHwnd()->hasFocus() ? ODS_FOCUS : 0);
        dis.hwndItem = this;
        dis.hDC = &dc;
        dis.rcItem = rc;
        DrawItem(&dis);
        return;
    }
    DrawPlain(dc, rc);
}

void CButton::DrawPlain(CDC& dc, const CRect& rc) {
    const bool focus = GetSafeHwnd() && GetSafeHwnd()->hasFocus();
    if ((m_style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
        dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
        // In a button 21 high, `top` is (21 - 13) / 2 = 4: a grey square of 13 at (0, 4), a white
        // one of 11 at (1, 5), when checked a dark one of 7 at (3, 7), and the text from x = 17.
        const int box = 13, top = (rc.Height() - box) / 2;
        dc.FillSolidRect(0, top, box, box, RGB(120, 120, 120));
        dc.FillSolidRect(1, top + 1, box - 2, box - 2, RGB(255, 255, 255));
        if (m_checked)
            dc.FillSolidRect(3, top + 3, box - 6, box - 6, RGB(40, 40, 40));
        CRect text(box + 4, 0, rc.right, rc.bottom);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        dc.DrawText(GetWindowText(), &text, DT_SINGLELINE | DT_VCENTER);
        return;
    }
    // A flat push button: a frame, a face a shade darker while pushed, the text centred.
    const bool def = (m_style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    // The whole area gets the frame colour and the face then covers all but a one-pixel rim, which
    // is what remains as the frame.
    dc.FillSolidRect(&rc, def || focus ? RGB(0, 120, 215) : RGB(173, 173, 173));
    CRect face = rc;
    face.DeflateRect(1, 1);
    dc.FillSolidRect(&face, m_pushed ? RGB(204, 228, 247) : RGB(225, 225, 225));
    CRect text = face;
    if (m_pushed)
        text.OffsetRect(1, 1);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(IsWindowEnabled() ? GetSysColor(COLOR_BTNTEXT) : RGB(160, 160, 160));
    dc.DrawText(GetWindowText(), &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

// ---- CEdit -----------------------------------------------------------------------------------

QWidget* CEdit::CreateWidget(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly((m_style & ES_READONLY) != 0);
    e->setFrame((m_style & WS_BORDER) != 0 || (m_exStyle & WS_EX_CLIENTEDGE) != 0);
    e->setFocusPolicy((m_style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    return e;
}

void CEdit::SetLimitText(UINT chars) {
    if (auto* e = qobject_cast<QLineEdit*>(GetSafeHwnd()))
        e->setMaxLength(chars ? static_cast<int>(chars) : 32767);
}

void CEdit::SetReadOnly(BOOL readOnly) {
    // The style is kept in step so that a widget created later starts with the same setting.
    if (readOnly)
        m_style |= ES_READONLY;
    else
        m_style &= ~ES_READONLY;
    if (auto* e = qobject_cast<QLineEdit*>(GetSafeHwnd()))
        e->setReadOnly(readOnly != 0);
}

namespace {

// The line edit undoes a user's change whose result is Invalid.
class FilterValidator : public QValidator {
  public:
    FilterValidator(QLineEdit* edit, CEdit::InputFilter accept)
        : QValidator(edit), m_accept(std::move(accept)) {}
    // There is no Intermediate answer, so the filter must accept each text passed through while
    // typing: one that takes only 10 to 99 refuses "1", and "12" can then not be typed.
    State validate(QString& input, int&) const override {
        return m_accept(input.toStdString()) ? Acceptable : Invalid;
    }

  private:
    CEdit::InputFilter m_accept;
};

} // namespace

void CEdit::SetInputFilter(InputFilter accept) {
    auto* e = qobject_cast<QLineEdit*>(GetSafeHwnd());
    if (!e)
        return;
    // QLineEdit does not delete a validator it is made to replace. The old one is freed here,
    // after the edit has let go of it, or each change would leave one behind until the edit dies.
    const QValidator* old = e->validator();
    e->setValidator(accept ? new FilterValidator(e, std::move(accept)) : nullptr);
    delete old;
}
