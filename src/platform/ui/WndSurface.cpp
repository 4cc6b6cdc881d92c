#include "platform/ui/Wnd.h"

#include "platform/ui/Dc.h"
#include "platform/ui/WndWidget.h"

#include <algorithm>

// The pixel surface of a window: what it shows, how it is asked to repaint, and the DCs
// that draw on it.

void CWnd::Invalidate(BOOL erase) {
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(const RECT*, BOOL) {
    // The whole window is repainted: OnPaint always draws all of it.
    m_needPaint = true;
    if (m_hWnd)
        m_hWnd->update();
}

void CWnd::UpdateWindow() {
    if (m_hWnd && m_needPaint && m_hWnd->isVisible())
        m_hWnd->repaint();
}

CDC* CWnd::GetDC() {
    return m_hWnd ? new CClientDC(this) : nullptr;
}

int CWnd::ReleaseDC(CDC* dc) {
    delete dc;
    return dc ? 1 : 0;
}

QImage* CWnd::Surface() {
    QWidget* w = m_hWnd.data();
    if (!w || !m_own)
        return nullptr;
    const QSize size(std::max(1, w->width()), std::max(1, w->height()));
    if (m_surface.size() == size)
        return &m_surface;
    QImage fresh(size, QImage::Format_RGB32);
    CopyUnder(fresh);
    if (!m_surface.isNull()) {
        // Keep the pixels the window already had.
        const int cw = std::min(m_surface.width(), size.width());
        for (int y = 0; y < std::min(m_surface.height(), size.height()); ++y)
            std::copy_n(reinterpret_cast<const uint32_t*>(m_surface.constScanLine(y)), cw,
                        reinterpret_cast<uint32_t*>(fresh.scanLine(y)));
    }
    m_surface = fresh;
    m_needPaint = true;
    return &m_surface;
}

void CWnd::CopyUnder(QImage& into) const {
    // What is under the window: the parent's pixels, or the window colour.
    QWidget* w = m_hWnd.data();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    into.fill(QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    CWnd* parent = (!w || w->isWindow()) ? nullptr : FromHandle(w->parentWidget());
    QImage* under = parent ? parent->Surface() : nullptr;
    if (!under)
        return;
    const QPoint at = w->pos();
    for (int y = 0; y < into.height(); ++y) {
        const int py = at.y() + y;
        if (py < 0 || py >= under->height())
            continue;
        auto* dst = reinterpret_cast<uint32_t*>(into.scanLine(y));
        const auto* src = reinterpret_cast<const uint32_t*>(under->constScanLine(py));
        for (int x = 0; x < into.width(); ++x) {
            const int px = at.x() + x;
            if (px >= 0 && px < under->width())
                dst[x] = src[px];
        }
    }
}

void CWnd::RefreshFromParent() {
    if (QImage* s = Surface())
        CopyUnder(*s);
}

void CWnd::SurfaceDrawn(const QRect& rect) {
    if (!m_hWnd)
        return;
    // What a window DC draws shows at once, as on the screen it stands for. Outside the
    // window's own event handling that is a synchronous repaint, which also spares the event
    // loop a posted update and its wake-up (the spectrum draws this way 66 times a second).
    if (WndWidget::EventDepth() == 0 && m_hWnd->isVisible())
        m_hWnd->repaint(rect);
    else
        m_hWnd->update(rect);
}

void CWnd::DispatchPaint() {
    if (!Surface())
        return;
    if (m_needPaint) {
        m_needPaint = false;
        {
            CClientDC probe(this);
            OnEraseBkgnd(&probe);
            // The DC's destructor would ask for a repaint; we are in one.
            probe.DeleteDC();
        }
        OnPaint();
    }
}

void UseSmallUploads() {
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}
