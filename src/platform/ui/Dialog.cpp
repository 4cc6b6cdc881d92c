/*
 * Builds windows from dialog templates and runs them modally or modelessly. Create derives base
 * units from the template's font, makes the window, then its controls, and calls OnInitDialog,
 * whose data exchange may swap a template control for the caller's own object. m_items links the
 * object that currently stands for a control to its template item, while m_ownedControls holds the
 * objects made here. Enter, Escape and closing the window arrive in OnCommand as IDOK or IDCANCEL,
 * and EndDialog then either leaves DoModal's loop or destroys the window at once.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/Dc.h"
#include "platform/ui/DialogOwner.h"
#include "platform/ui/WndWidget.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Dialog units left between a captioned dialog's controls and its right and bottom edges.
constexpr int kControlMargin = 4;
} // namespace

// The product is taken in 64 bits, so it cannot overflow. Half the divisor is added to the
// magnitude and the sign put back afterwards, so halves move away from zero: 7 * 6 / 4 gives (42 +
// 2) / 4 = 11, and -7 gives -11. A zero divisor returns -1, which a valid division can return too.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const int64_t half = std::llabs(c) / 2;
    const bool neg = (p < 0) != (c < 0);
    const int64_t q = (std::llabs(p) + half) / std::llabs(c);
    return static_cast<int>(neg ? -q : q);
}

CSize DialogBaseUnits(const std::string& face, int pointSize) {
    const int px = PointsToPixels(pointSize);
    if (face == "宋体" || face == "SimSun" || face == "新宋体")
        return CSize((px + 1) / 2, px);
    CFont f;
    f.CreatePointFont(pointSize * 10, face);
    const QFontMetrics fm(f.GetQFont());
    const int w = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The sample has 52 letters, so this is the average width w / 52 rounded in two integer steps:
    // w = 338 gives 13, then (13 + 1) / 2 = 7.
    return CSize((w / 26 + 1) / 2, fm.height());
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    DestroyWindow();
    // The controls keep a pointer to m_font, so they are freed here while it still exists.
    m_ownedControls.clear();
}

// Converts the four edges separately, so a width can differ by a pixel from one converted alone as
// CreateControls does: with a base of 6, edges 1 and 2 become 2 and 3, one pixel apart, while a
// width of 1 becomes 2.
void CDialog::MapDialogRect(RECT* rc) const {
    if (!rc)
        return;
    rc->left = MulDiv(rc->left, m_baseUnits.cx, 4);
    rc->right = MulDiv(rc->right, m_baseUnits.cx, 4);
    rc->top = MulDiv(rc->top, m_baseUnits.cy, 8);
    rc->bottom = MulDiv(rc->bottom, m_baseUnits.cy, 8);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (GetSafeHwnd())
        return FALSE;
    const DialogTemplate* t = res::FindDialog(templateId);
    if (!t)
        return FALSE;
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    m_template = t;
    LOGFONT lf;
    // A negative height asks for the character height, without the internal leading that a
    // positive cell height includes.
    lf.lfHeight = -PointsToPixels(t->pointSize);
    lf.lfWeight = t->weight;
    lf.lfItalic = t->italic ? 1 : 0;
    lf.lfCharSet = t->charset;
    lf.lfFaceName = t->fontFace ? t->fontFace : "";
    m_font.CreateFontIndirect(&lf);
    m_baseUnits = DialogBaseUnits(lf.lfFaceName, t->pointSize);

    int cx = t->cx, cy = t->cy;
    if (t->style & WS_CAPTION) {
        // A captioned dialog shows every control whole: its client area reaches at least a
        // margin past the lowest and the rightmost control (a control that ends on the
        // template's edge would be cut by the frame once units are rounded to pixels).
        for (size_t i = 0; i < t->itemCount; ++i) {
            // A control at x 150 that is 50 wide, in a template 200 wide, raises cx to 204: 306
            // pixels instead of 300 with a base of 6.
            cx = std::max(cx, t->items[i].x + t->items[i].cx + kControlMargin);
            cy = std::max(cy, t->items[i].y + t->items[i].cy + kControlMargin);
        }
    }
    const int w = MulDiv(cx, m_baseUnits.cx, 4);
    const int h = MulDiv(cy, m_baseUnits.cy, 8);
    int x = MulDiv(t->x, m_baseUnits.cx, 4);
    int y = MulDiv(t->y, m_baseUnits.cy, 8);
    // Without a caption the template position counts from the parent's client area and is moved to
    // screen coordinates here. With one, PlaceOverOwner below replaces the position.
    if (!(t->style & WS_CAPTION) && parent && parent->GetSafeHwnd()) {
        POINT o{0, 0};
        parent->ClientToScreen(&o);
        x += o.x, y += o.y;
    }
    QWidget* widget =
        CreateWindowWidget(t->style & ~WS_CHILD, t->exStyle, CRect(x, y, x + w, y + h), parent);
    if (t->style & WS_CAPTION) {
        // Its size is the template's; it opens above the window it belongs to, centred over
        // it and on screen.
        widget->setFixedSize(w, h);
        QWidget* owner = DialogOwnerWindow(parent ? parent->GetSafeHwnd() : nullptr);
        PrepareOwnedDialog(widget, owner);
        PlaceOverOwner(widget, owner);
    }
    SetFont(&m_font, FALSE);
    SetWindowText(t->caption ? t->caption : "");
    if (OnCreate() == -1) {
        DestroyWindow();
        return FALSE;
    }
    CreateControls();
    OnInitDialog();
    // OnInitDialog may have called EndDialog, which destroys the window when no loop runs. The
    // handle is therefore tested again, and Create then returns FALSE.
    if ((t->style & WS_VISIBLE) && GetSafeHwnd())
        GetSafeHwnd()->show();
    return GetSafeHwnd() != nullptr;
}

// Class names are compared exactly, and an unknown one gets a plain CWnd, so its item still has a
// window, an id and a place in the stacking order.
void CDialog::CreateControls() {
    for (size_t i = 0; i < m_template->itemCount; ++i) {
        const DialogItem& it = m_template->items[i];
        std::unique_ptr<CWnd> ctl;
        if (std::strcmp(it.cls, "static") == 0)
            ctl = std::make_unique<CStatic>();
        else if (std::strcmp(it.cls, "button") == 0)
            ctl = std::make_unique<CButton>();
        else if (std::strcmp(it.cls, "edit") == 0)
            ctl = std::make_unique<CEdit>();
        else
            ctl = std::make_unique<CWnd>();
        ctl->m_nID = static_cast<UINT>(it.id);
        CRect rc(it.x, it.y, 0, 0);
        rc.left = MulDiv(it.x, m_baseUnits.cx, 4);
        rc.top = MulDiv(it.y, m_baseUnits.cy, 8);
        rc.right = rc.left + MulDiv(it.cx, m_baseUnits.cx, 4);
        rc.bottom = rc.top + MulDiv(it.cy, m_baseUnits.cy, 8);
        QWidget* w = ctl->CreateWindowWidget(it.style | WS_CHILD, it.exStyle, rc, this);
        ctl->m_pFont = &m_font;
        ctl->SetWindowText(it.text ? it.text : "");
        if (auto* s = dynamic_cast<CStatic*>(ctl.get()))
            s->LoadTemplateImage(it.imageId);
        // Template order is stacking order: the first control lies on top.
        w->lower();
        if (it.style & WS_VISIBLE)
            w->show();
        // The raw pointer is taken before the move below empties ctl. The item's address stays
        // valid because it refers to the template's array, not to a copy.
        m_items.emplace_back(ctl.get(), &it);
        m_ownedControls.push_back(std::move(ctl));
    }
}

const DialogItem* CDialog::ItemOf(const CWnd* control) const {
    for (const auto& p : m_items)
        if (p.first == control)
            return p.second;
    return nullptr;
}

// Replaces the control made from the template by the caller's object, which copies its state while
// the old widget still exists. The caller keeps ownership: the object never enters
// m_ownedControls, so it must outlive its use through m_items.
void CDialog::DDX_Control(int id, CWnd& control) {
    if (control.GetSafeHwnd())
        return; // bound already (UpdateData runs the exchange again)
    CWnd* old = GetDlgItem(id);
    QWidget* ow = old ? old->GetSafeHwnd() : nullptr;
    if (!ow)
        return;
    const DialogItem* item = ItemOf(old);
    control.m_nID = static_cast<UINT>(id);
    control.m_style = old->m_style;
    control.m_exStyle = old->m_exStyle;
    control.m_pFont = &m_font;
    QWidget* nw = control.CreateWidget(GetSafeHwnd());
    nw->hide(); // shown below when the template's control is visible
    control.AttachWidget(nw, true);
    nw->setGeometry(ow->geometry());
    nw->setEnabled(ow->isEnabled());
    // Directly beneath the old widget, the new one inherits its stacking position once the old one
    // is gone.
    nw->stackUnder(ow);
    control.SetWindowText(old->GetWindowText());
    if (auto* s = dynamic_cast<CStatic*>(&control))
        if (item)
            s->LoadTemplateImage(item->imageId);
    // isHidden reports the control's own state. isVisible would be false for all controls while
    // the dialog itself is not yet shown, as during OnInitDialog.
    const bool visible = !ow->isHidden();
    control.PreSubclassWindow();
    // The entry is redirected before the old object is freed below, so ItemOf finds the template
    // item through the new object and no dangling pointer remains.
    for (auto& p : m_items)
        if (p.first == old)
            p.first = &control;
    for (auto it = m_ownedControls.begin(); it != m_ownedControls.end(); ++it)
        if (it->get() == old) {
            m_ownedControls.erase(it);
            break;
        }
    if (visible)
        nw->show();
}

void CDialog::DDX_Text(int id, std::string& value) {
    if (m_bSaveAndValidate)
        value = GetDlgItemText(id);
    else
        SetDlgItemText(id, value);
}

// DoDataExchange runs the same calls in both directions and DDX_Text reads the flag to choose one.
// It falls back to FALSE afterwards, so a DDX_Text outside an update writes to the control.
BOOL CDialog::UpdateData(BOOL save) {
    m_bSaveAndValidate = save;
    DoDataExchange();
    m_bSaveAndValidate = FALSE;
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

std::string CDialog::GetDlgItemText(int id) const {
    CWnd* c = GetDlgItem(id);
    return c ? c->GetWindowText() : std::string();
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    if (CWnd* c = GetDlgItem(id))
        c->SetWindowText(text);
}

int CDialog::DoModal() {
    if (!GetSafeHwnd() && !Create(m_nIDTemplate, m_pParentWnd))
        return -1;
    if (QuitRequested())
        return IDCANCEL;
    GetSafeHwnd()->show();
    QEventLoop loop;
    m_loop = &loop;
    // Preset so that a loop ended by something other than EndDialog counts as cancelled.
    m_result = IDCANCEL;
    loop.exec();
    m_loop = nullptr;
    // With the result copied and m_loop cleared first, an EndDialog call during destruction can
    // neither reach the finished loop nor change the value returned.
    const int result = m_result;
    DestroyWindow();
    return result;
}

// In a modal run the window is just hidden and the loop told to exit. DoModal destroys it later,
// after the handler that called this has returned.
void CDialog::EndDialog(int result) {
    m_result = result;
    if (m_loop) {
        if (GetSafeHwnd())
            GetSafeHwnd()->hide();
        m_loop->exit(result);
    } else {
        DestroyWindow();
    }
}

void CDialog::OnOK() {
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The base class goes first, so a handler it finds for IDOK or IDCANCEL takes the place of
    // OnOK or OnCancel.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

void CDialog::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    if (vk == VK_RETURN)
        SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    else if (vk == VK_ESCAPE)
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    else
        CWnd::OnKeyDown(vk, repeat, flags);
}

// Does not destroy the window itself, so an OnCancel override that skips the base version keeps
// the dialog open.
void CDialog::OnClose() {
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void CDialog::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
}
