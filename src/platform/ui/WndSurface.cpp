#include "platform/ui/Wnd.h"

#include "platform/ui/Dc.h"
#include "platform/ui/WndWidget.h"
#include "platform/ui/X11Blit.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The pixel surface of a window: what it shows, how it is asked to repaint, and the DCs
// that draw on it.

void CWnd::Invalidate(BOOL erase) {
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL) {
    // OnPaint always draws all of the surface, but only the part asked for goes to the
    // screen, and child windows outside it are not painted again: the time text changing
    // each second repaints its own box, not the whole skin and the spectrum in it.
    m_needPaint = true;
    if (!m_hWnd)
        return;
    if (rect)
        m_hWnd->update(
            QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    else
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

int SurfaceRatio(double qtRatio) {
    // A fractional ratio draws at the next whole one and Qt scales the picture down: skin
    // pixels land on the screen as they would from 1x, and text keeps the finer detail.
    const int up = static_cast<int>(std::ceil(qtRatio - 0.01));
    return std::clamp(up, 1, kMaxSurfaceRatio);
}

int CWnd::GetDeviceRatio() const {
    const QWidget* w = m_hWnd.data();
    return w ? SurfaceRatio(w->devicePixelRatioF()) : 1;
}

namespace {

// Copies the logical area of `from` at logical `at` into all of `into` (logical origin 0, 0),
// device pixel by device pixel, nearest neighbour between the two scales; pixels of `into`
// over nothing of `from` are left alone.
void CopyScaled(const QImage& from, QPoint at, QImage& into) {
    const int kf = PixelScale(from), ki = PixelScale(into);
    for (int y = 0; y < into.height(); ++y) {
        const int ly = at.y() * ki + y; // in device pixels of `into`'s scale
        if (ly < 0)
            continue;
        const int fy = ly * kf / ki;
        if (fy >= from.height())
            break;
        auto* dst = reinterpret_cast<uint32_t*>(into.scanLine(y));
        const auto* src = reinterpret_cast<const uint32_t*>(from.constScanLine(fy));
        for (int x = 0; x < into.width(); ++x) {
            const int lx = at.x() * ki + x;
            if (lx < 0)
                continue;
            const int fx = lx * kf / ki;
            if (fx >= from.width())
                break;
            dst[x] = src[fx];
        }
    }
}

} // namespace

QImage* CWnd::Surface() {
    QWidget* w = m_hWnd.data();
    if (!w || !m_own)
        return nullptr;
    // The surface holds the window's logical size at its screen's device pixel ratio; a
    // window moved to a screen of another ratio gets a new surface and paints it whole.
    const int ratio = GetDeviceRatio();
    const QSize size = QSize(std::max(1, w->width()), std::max(1, w->height())) * ratio;
    if (m_surface.size() == size && PixelScale(m_surface) == ratio)
        return &m_surface;
    QImage fresh(size, QImage::Format_RGB32);
    fresh.setDevicePixelRatio(ratio);
    CopyUnder(fresh);
    // Keep the pixels the window already had.
    if (!m_surface.isNull())
        CopyScaled(m_surface, QPoint(0, 0), fresh);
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
    if (under)
        CopyScaled(*under, w->pos(), into);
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
    // On X11 the pixels go straight onto the window, past Qt's painting and backing store,
    // unless the whole window waits for a paint anyway.
    if (WndWidget::EventDepth() == 0 && m_hWnd->isVisible()) {
        if (!m_needPaint && m_own && BlitToX11(m_hWnd.data(), m_surface, rect))
            return;
        m_hWnd->repaint(rect);
    } else {
        m_hWnd->update(rect);
    }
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

namespace {

std::vector<const char*> g_qtOptionsSet; // the variables SetQtStartOptions set

} // namespace

void SetQtStartOptions() {
    static const struct {
        const char* name;
        const char* value;
    } kOptions[] = {{"QT_QPA_PLATFORM", "xcb"}, {"QT_XCB_NO_MITSHM", "1"}, {"QT_NO_GLIB", "1"}};
    for (const auto& o : kOptions)
        if (qEnvironmentVariableIsEmpty(o.name)) {
            qputenv(o.name, o.value);
            g_qtOptionsSet.push_back(o.name);
        }
}

void ForgetQtStartOptions() {
    for (const char* name : g_qtOptionsSet)
        qunsetenv(name);
    g_qtOptionsSet.clear();
}
