#include "platform/ui/X11Blit.h"

#include "platform/ui/GdiObjects.h"
#include "platform/ui/X11ShmRing.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace {

constexpr const char* kTargetName = "md-x11-blit";

// What is known of one top-level X window drawn on, as a child of its QWindow: whether its
// pixels take the surface's as they are, its graphics context, and the widgets drawn past
// Qt's backing store since the last expose.
class X11Target : public QObject {
  public:
    X11Target(QWindow* window, xcb_connection_t* c) : QObject(window) {
        setObjectName(QLatin1String(kTargetName));
        window->installEventFilter(this);
        m_usable = Check(c, xcb_window_t(window->winId()));
    }

    bool Usable() const { return m_usable; }
    xcb_gcontext_t Gc() const { return m_gc; }
    uint8_t Depth() const { return m_depth; }
    uint32_t MaxRequestBytes() const { return m_maxRequestBytes; }

    void NoteAhead(QWidget* w) {
        for (const QPointer<QWidget>& p : m_ahead)
            if (p == w)
                return;
        m_ahead.emplace_back(w);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Before Qt answers the expose from its backing store: the widgets drawn here are
        // painted into it again.
        if (e->type() == QEvent::Expose) {
            for (const QPointer<QWidget>& w : m_ahead)
                if (w)
                    w->update();
            m_ahead.clear();
        }
        return false;
    }

  private:
    bool Check(xcb_connection_t* c, xcb_window_t window) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        const uint8_t hostOrder =
            Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
        if (!setup || setup->image_byte_order != hostOrder)
            return false;
        xcb_get_window_attributes_reply_t* attrs =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        if (!attrs)
            return false;
        const xcb_visualid_t visual = attrs->visual;
        std::free(attrs);
        // The window's visual must be true colour with red, green and blue in the bytes
        // where a 32-bit RGB image holds them, stored 32 bits a pixel.
        uint8_t depth = 0;
        for (auto s = xcb_setup_roots_iterator(setup); s.rem && !depth; xcb_screen_next(&s))
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem && !depth;
                 xcb_depth_next(&d))
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == visual) {
                        const xcb_visualtype_t& t = *v.data;
                        if (t._class == XCB_VISUAL_CLASS_TRUE_COLOR && t.red_mask == 0xFF0000 &&
                            t.green_mask == 0xFF00 && t.blue_mask == 0xFF)
                            depth = d.data->depth;
                        break;
                    }
        if (depth != 24 && depth != 32)
            return false;
        bool packed = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == depth)
                packed = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
        if (!packed)
            return false;
        m_depth = depth;
        m_maxRequestBytes = xcb_get_maximum_request_length(c) * 4;
        m_gc = xcb_generate_id(c);
        const uint32_t noExposures = 0;
        xcb_create_gc(c, m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        return true;
    }

    bool m_usable = false;
    uint8_t m_depth = 0;
    xcb_gcontext_t m_gc = 0;
    uint32_t m_maxRequestBytes = 0;
    std::vector<QPointer<QWidget>> m_ahead;
};

// The connection lasts as long as the application object; the spectrum asks for it 66 times
// a second.
xcb_connection_t* Connection() {
    static QPointer<QCoreApplication> s_app;
    static xcb_connection_t* s_connection = nullptr;
    if (!s_app || s_app != QCoreApplication::instance()) {
        s_app = QCoreApplication::instance();
        s_connection = nullptr;
        if (s_app && QGuiApplication::platformName() == QLatin1String("xcb"))
            if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
                s_connection = x11->connection();
    }
    return s_connection;
}

// The target of `window`, made on first use; the last one found is kept at hand, as one
// window (the main window, for the spectrum) takes nearly all the pictures.
X11Target* TargetOf(QWindow* window, xcb_connection_t* c) {
    static QPointer<QWindow> s_window;
    static QPointer<X11Target> s_target;
    if (s_window == window && s_target)
        return s_target;
    auto* target = static_cast<X11Target*>(
        window->findChild<QObject*>(QLatin1String(kTargetName), Qt::FindDirectChildrenOnly));
    if (!target)
        target = new X11Target(window, c);
    s_window = window;
    s_target = target;
    return target;
}

// True when nothing of the layer's own drawing lies over `area` (native's coordinates) of
// `w`: no visible child of `w`, and no visible sibling stacked above `w` or above any of its
// parents below `native`. Qt would paint those over the surface; this path would not.
bool Unobscured(QWidget* w, QWidget* native, const QRect& area) {
    auto overlaps = [&](QObject* o) {
        auto* s = qobject_cast<QWidget*>(o);
        return s && !s->isWindow() && s->isVisible() &&
               QRect(s->mapTo(native, QPoint(0, 0)), s->size()).intersects(area);
    };
    for (QObject* child : w->children())
        if (overlaps(child))
            return false;
    for (QWidget* cur = w; cur != native; cur = cur->parentWidget()) {
        bool above = false;
        for (QObject* sibling : cur->parentWidget()->children()) {
            if (sibling == cur)
                above = true;
            else if (above && overlaps(sibling))
                return false;
        }
    }
    return true;
}

} // namespace

bool BlitToX11(QWidget* widget, const QImage& surface, const QRect& rect) {
    if (!widget || surface.isNull() || surface.format() != QImage::Format_RGB32 ||
        widget->internalWinId() != 0 || !widget->isVisible() || !widget->updatesEnabled())
        return false;
    QWidget* native = widget->nativeParentWidget();
    QWindow* window = native ? native->windowHandle() : nullptr;
    if (!window || !window->isExposed())
        return false;
    const int k = PixelScale(surface);
    if (std::abs(widget->devicePixelRatioF() - k) > 0.001 ||
        std::abs(window->devicePixelRatio() - k) > 0.001)
        return false;
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    X11Target* target = TargetOf(window, c);
    if (!target->Usable())
        return false;

    // The rectangle, clipped to the widget and each of its parents, in native's coordinates.
    const QPoint offset = widget->mapTo(native, QPoint(0, 0));
    QRect area = rect.intersected(widget->rect()).translated(offset);
    for (QWidget* p = widget->parentWidget(); p && !area.isEmpty(); p = p->parentWidget()) {
        area &= QRect(p->mapTo(native, QPoint(0, 0)), p->size());
        if (p == native)
            break;
    }
    if (area.isEmpty())
        return true; // nothing of it shows
    if (!Unobscured(widget, native, area))
        return false;

    // Device pixels: from the surface at `src`, onto the window at `dst`.
    const QRect src(QPoint((area.x() - offset.x()) * k, (area.y() - offset.y()) * k),
                    area.size() * k);
    const QPoint dst = area.topLeft() * k;
    if (!QRect(QPoint(0, 0), surface.size()).contains(src))
        return false;
    const uint32_t rowBytes = uint32_t(src.width()) * 4;
    const xcb_window_t xid = xcb_window_t(window->winId());
    auto copyRows = [&](uint8_t* to, int from, int n) {
        for (int r = 0; r < n; ++r)
            std::memcpy(to + size_t(r) * rowBytes,
                        surface.constScanLine(src.y() + from + r) + size_t(src.x()) * 4, rowBytes);
    };
    if (X11ShmRing* ring = X11ShmRing::For(c)) {
        uint32_t offset = 0;
        if (uint8_t* to = ring->Take(size_t(src.height()) * rowBytes, &offset)) {
            copyRows(to, 0, src.height());
            const auto w = uint16_t(src.width()), h = uint16_t(src.height());
            xcb_shm_put_image(c, xid, target->Gc(), w, h, 0, 0, w, h, int16_t(dst.x()),
                              int16_t(dst.y()), target->Depth(), XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                              ring->Segment(), offset);
            xcb_flush(c);
            target->NoteAhead(widget);
            return true;
        }
    }
    const uint32_t header = 24; // the PutImage request's own bytes
    if (target->MaxRequestBytes() < header + rowBytes)
        return false;
    const int rowsPerRequest =
        int(std::min<uint32_t>((target->MaxRequestBytes() - header) / rowBytes, 65535u));
    static std::vector<uint8_t> rows;
    for (int y = 0; y < src.height(); y += rowsPerRequest) {
        const int n = std::min(rowsPerRequest, src.height() - y);
        rows.resize(size_t(n) * rowBytes);
        copyRows(rows.data(), y, n);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xid, target->Gc(), uint16_t(src.width()),
                      uint16_t(n), int16_t(dst.x()), int16_t(dst.y() + y), 0, target->Depth(),
                      uint32_t(rows.size()), rows.data());
    }
    xcb_flush(c);
    target->NoteAhead(widget);
    return true;
}
