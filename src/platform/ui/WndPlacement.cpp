/*
 * Maps Win32-style window calls onto the QWidget behind a CWnd. Top-level windows and children
 * take different paths in several places: a top-level window is placed by its frame in screen
 * coordinates, a child within its parent. Rectangles have exclusive right and bottom edges, unlike
 * QRect. Calls on a CWnd without a widget do nothing or report FALSE, and the rectangle getters
 * then give an empty rectangle.
 */
#include "platform/ui/Wnd.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <xcb/xcb.h>

// Geometry and appearance of a window: showing, moving and sizing, coordinates, enabling,
// stacking and opacity.

const CWnd CWnd::wndTopMost;
// These two objects serve as markers: SetWindowPos compares their addresses and does not look at
// their contents.
const CWnd CWnd::wndNoTopMost;

BOOL CWnd::ShowWindow(int cmd) {
    if (!m_hWnd)
        return FALSE;
    // isHidden() reflects the window's own state, so a child that is shown inside a hidden parent
    // counts as shown here, while IsWindowVisible reports FALSE for it.
    BOOL was = !m_hWnd->isHidden();
    if (cmd == SW_HIDE)
        m_hWnd->hide();
    else if (cmd == SW_MINIMIZE && m_hWnd->isWindow())
        m_hWnd->showMinimized();
    else if (cmd == SW_RESTORE && m_hWnd->isWindow())
        m_hWnd->showNormal();
    else
        m_hWnd->show();
    return was;
}

BOOL CWnd::IsIconic() const {
    return m_hWnd && m_hWnd->isWindow() && m_hWnd->isMinimized();
}

BOOL CWnd::SetForegroundWindow() {
    if (!m_hWnd || !m_hWnd->isWindow())
        return FALSE;
    m_hWnd->raise();
    m_hWnd->activateWindow();
    return TRUE;
}

BOOL CWnd::IsWindowVisible() const {
    return m_hWnd && m_hWnd->isVisible();
}

void CWnd::MoveWindow(int x, int y, int w, int h, BOOL repaint) {
    if (!m_hWnd)
        return;
    w = std::max(0, w), h = std::max(0, h);
    if (m_hWnd->isWindow()) {
        m_hWnd->move(x, y);
        // A top-level window gets at least one pixel each way; a child may shrink to nothing.
        m_hWnd->resize(std::max(1, w), std::max(1, h));
    } else {
        m_hWnd->setGeometry(x, y, w, h);
    }
    if (repaint)
        Invalidate();
}

void CWnd::MoveWindow(const RECT& rc, BOOL repaint) {
    // Exclusive edges make the size a plain difference: {10, 20, 110, 70} gives 100 by 50. An
    // inverted rectangle gives a negative size, which the other overload raises to 0.
    MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    QWidget* w = m_hWnd.data();
    if (!w)
        return FALSE;
    // Only the two topmost markers have an effect; another insertAfter leaves the stacking as it
    // is.
    if (!(flags & SWP_NOZORDER) && w->isWindow() &&
        (insertAfter == &wndTopMost || insertAfter == &wndNoTopMost)) {
        const bool on = insertAfter == &wndTopMost;
        Qt::WindowFlags f = w->windowFlags();
        f.setFlag(Qt::WindowStaysOnTopHint, on);
        if (QWindow* win = w->windowHandle()) {
            // Change the native window in place: QWidget::setWindowFlags would recreate
            // (and hide) it.
            win->setFlags(f);
            // Brings the widget's own flags into line with the native window's, as IsTopMost reads
            // them from the widget.
            w->overrideWindowFlags(f);
        } else {
            w->setWindowFlags(f);
        }
    }
    if (!(flags & SWP_NOMOVE))
        w->move(x, y);
    if (!(flags & SWP_NOSIZE))
        w->resize(std::max(w->isWindow() ? 1 : 0, cx), std::max(w->isWindow() ? 1 : 0, cy));
    if (flags & SWP_SHOWWINDOW)
        w->show();
    if (flags & SWP_HIDEWINDOW)
        w->hide();
    // A move alone leaves the contents valid, so only a call that may change the size asks for a
    // repaint.
    if (!(flags & SWP_NOREDRAW) && !(flags & SWP_NOSIZE))
        Invalidate();
    return TRUE;
}

bool CWnd::IsTopMost() const {
    return m_hWnd && (m_hWnd->windowFlags() & Qt::WindowStaysOnTopHint);
}

void CWnd::GetClientRect(RECT* rc) const {
    if (!rc)
        return;
    *rc = RECT{};
    if (m_hWnd)
        rc->right = m_hWnd->width(), rc->bottom = m_hWnd->height();
}

void CWnd::GetWindowRect(RECT* rc) const {
    if (!rc)
        return;
    *rc = RECT{};
    if (!m_hWnd)
        return;
    // The right edge is built as left + width because QRect::right() is one less: left 100 and
    // width 50 must give 150, not 149.
    QRect g;
    if (m_hWnd->isWindow())
        g = m_hWnd->frameGeometry();
    else
        g = QRect(m_hWnd->mapToGlobal(QPoint(0, 0)), m_hWnd->size());
    *rc = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void CWnd::ClientToScreen(POINT* p) const {
    if (!p || !m_hWnd)
        return;
    QPoint q = m_hWnd->mapToGlobal(QPoint(p->x, p->y));
    p->x = q.x(), p->y = q.y();
}

void CWnd::ClientToScreen(RECT* rc) const {
    if (!rc)
        return;
    // Both corners shift by the same mapping, so the exclusive edges and the size carry over.
    POINT a{rc->left, rc->top}, b{rc->right, rc->bottom};
    ClientToScreen(&a), ClientToScreen(&b);
    *rc = CRect(a.x, a.y, b.x, b.y);
}

void CWnd::ScreenToClient(POINT* p) const {
    if (!p || !m_hWnd)
        return;
    QPoint q = m_hWnd->mapFromGlobal(QPoint(p->x, p->y));
    p->x = q.x(), p->y = q.y();
}

void CWnd::ScreenToClient(RECT* rc) const {
    if (!rc)
        return;
    POINT a{rc->left, rc->top}, b{rc->right, rc->bottom};
    ScreenToClient(&a), ScreenToClient(&b);
    *rc = CRect(a.x, a.y, b.x, b.y);
}

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_hWnd)
        return FALSE;
    // The result is the earlier disabled state, not success. A child of a disabled parent counts
    // as disabled too, even if it was never disabled itself.
    BOOL wasDisabled = !m_hWnd->isEnabled();
    m_hWnd->setEnabled(enable != 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd && m_hWnd->isEnabled();
}

void SetWindowAlpha(CWnd* wnd, int alpha) {
    if (!wnd || !wnd->GetSafeHwnd())
        return;
    alpha = std::clamp(alpha, 0, 255);
    wnd->m_exStyle |= WS_EX_LAYERED;
    wnd->m_alpha = alpha;
    // Opacity belongs to a whole top-level window, so passing a child fades the window that
    // contains it. The alpha value itself is recorded on the CWnd passed in.
    QWidget* top = wnd->GetSafeHwnd()->window();
    top->setWindowOpacity(alpha / 255.0);
    // The window system hears of the change now, not whenever something next happens to
    // send it: an idle window would otherwise keep its old opacity.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            if (xcb_connection_t* c = x11->connection())
                xcb_flush(c);
}
