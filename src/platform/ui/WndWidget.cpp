/*
 * Turns the Qt events of a widget into handler calls on the CWnd that owns it, and delivers posted
 * messages and timer ticks through a separate sink object. Input, size and focus events call the
 * owner's handlers directly, while closing and dropping files go through SendMessage and so
 * through the message map. An owner can go away inside its own handler: a null m_owner marks that,
 * and the depth counters tell other code that a delivery is still on the stack.
 */
#include "platform/ui/WndWidget.h"

#include "platform/ui/Cursor.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

UINT QtKeyToVk(int k) {
    // Letters and digits have the same codes in both sets. Function keys need an offset: F5 is 4
    // past F1 and becomes 0x74. Keys not covered give 0, which the key handlers still pass on to
    // the owner.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return static_cast<UINT>(k); // 0x41..0x5A, as the virtual keys
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<UINT>(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return 0x70 + static_cast<UINT>(k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; the owner sees plain VK_TAB.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    default:
        return 0;
    }
}

QEvent::Type PostedMessageEvent::EventType() {
    // Registered once and kept, so all posted messages share one type. MessageSink::event relies
    // on that type for its cast.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool MessageSink::event(QEvent* e) {
    if (e->type() == PostedMessageEvent::EventType()) {
        auto* m = static_cast<PostedMessageEvent*>(e);
        if (m_owner) {
            // The handler may destroy the window and so call Dispose on this sink. The raised
            // depth keeps the sink alive until the count has been lowered again.
            ++m_depth;
            m_owner->WindowProc(m->msg, m->wp, m->lp);
            --m_depth;
        }
        // A message whose window is gone is swallowed here.
        return true;
    }
    return QObject::event(e);
}

void MessageSink::timerEvent(QTimerEvent* e) {
    if (!m_owner)
        return;
    ++m_depth;
    m_owner->DeliverTimer(e->timerId());
    --m_depth;
}

void MessageSink::Dispose(std::unique_ptr<MessageSink>& sink) {
    if (!sink)
        return;
    // Cleared first, so that events reaching a sink that outlives its window find no owner. If a
    // timer handler destroys the window, m_depth is 1 and deletion is left to the event loop; at
    // depth 0 the sink goes at once. Either way the caller's pointer ends up empty.
    sink->m_owner = nullptr;
    if (sink->m_depth > 0)
        sink.release()->deleteLater();
    else
        sink.reset();
}

namespace {

// Describes the buttons still held, so on a left release the flags no longer contain MK_LBUTTON.
// Other buttons and modifiers are dropped.
UINT MouseFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    UINT f = 0;
    if (b & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (b & Qt::RightButton)
        f |= MK_RBUTTON;
    if (m & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (m & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

CPoint Pt(const QPointF& p) {
    // Rounds down, not towards zero: -0.5 must become -1, just outside the window, where a plain
    // cast would give 0, inside it.
    return CPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

} // namespace

WndWidget::WndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_owner(owner) {
    // Without tracking, Qt sends moves only while a button is held, and the cursor and hover
    // handling in mouseMoveEvent would not run.
    setMouseTracking(true);
    // paintEvent covers the requested region from the surface, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

WndWidget::~WndWidget() = default;

bool WndWidget::event(QEvent* e) {
    // While this is above zero, CWnd::SurfaceDrawn queues an update instead of repainting at once.
    // Deliveries through MessageSink do not count, so drawing from a timer tick can still show
    // immediately.
    ++s_depth;
    // Qt hands the top-level window's (de)activation on to its visible children, so every
    // window of it hears WM_ACTIVATE, as controls that end a hover state need. Heard before
    // Qt's handling: a deferred delete is carried out inside it, after which nothing of
    // this widget may be touched.
    const QEvent::Type type = e->type();
    if (m_owner && (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate))
        m_owner->OnActivate(type == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, nullptr,
                            window()->isMinimized());
    // On a screen of another device pixel ratio the whole window is painted again, into a
    // surface at the new ratio.
    if (m_owner && type == QEvent::ScreenChangeInternal)
        m_owner->Invalidate();
    bool r = QWidget::event(e);
    // The counter is static, so lowering it is valid even if this widget was deleted in the call
    // above.
    --s_depth;
    return r;
}

void WndWidget::paintEvent(QPaintEvent* e) {
    if (!m_owner)
        return;
    // The window draws into its surface first, if it needs to; only then are pixels copied to the
    // screen.
    m_owner->DispatchPaint();
    if (QImage* s = m_owner->Surface()) {
        // Only the part asked for goes to the screen: a window that changed a few pixels
        // does not upload all of them again.
        // The surface is at the device ratio: each logical rectangle maps onto device pixels
        // one to one (or is scaled down by Qt for a fractional screen ratio).
        QPainter p(this);
        const int k = PixelScale(*s);
        // The target is in logical units and the source in device pixels: with k = 2, the
        // rectangle at (10, 5) sized 20 by 8 is read from (20, 10) sized 40 by 16.
        for (const QRect& r : e->region())
            p.drawImage(QRectF(r), *s, QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k));
    }
}

void WndWidget::StartManualDrag(const QPoint& globalPos) {
    m_manualDrag = true;
    // Keeps the pointer at the same spot of the window: grabbed at (500, 300) with the window at
    // (400, 250), the offset is (100, 50), so a pointer at (510, 300) puts the window at (410,
    // 250).
    m_dragOffset = globalPos - pos();
    grabMouse();
}

void WndWidget::mousePressEvent(QMouseEvent* e) {
    if (!m_owner)
        return;
    const UINT f = MouseFlags(e->buttons(), e->modifiers());
    m_owner->m_mouseUnhandled = false;
    if (e->button() == Qt::LeftButton)
        m_owner->OnLButtonDown(f, Pt(e->position()));
    else if (e->button() == Qt::RightButton)
        m_owner->OnRButtonDown(f, Pt(e->position()));
    // Accepted whichever button it was, so Qt does not offer the press to the parent widget.
    e->accept();
}

void WndWidget::mouseReleaseEvent(QMouseEvent* e) {
    // Tested before the owner, so the mouse grab ends even if the window object is gone. The owner
    // gets no OnLButtonUp for the release that ends a drag.
    if (m_manualDrag && e->button() == Qt::LeftButton) {
        m_manualDrag = false;
        releaseMouse();
        e->accept();
        return;
    }
    if (!m_owner)
        return;
    const UINT f = MouseFlags(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton)
        m_owner->OnLButtonUp(f, Pt(e->position()));
    else if (e->button() == Qt::RightButton)
        m_owner->OnRButtonUp(f, Pt(e->position()));
    e->accept();
}

void WndWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!m_owner)
        return;
    const UINT f = MouseFlags(e->buttons(), e->modifiers());
    // Qt sends this in place of the second press. The right button has no double-click handler
    // here, so its second press is reported as another OnRButtonDown.
    if (e->button() == Qt::LeftButton)
        m_owner->OnLButtonDblClk(f, Pt(e->position()));
    else if (e->button() == Qt::RightButton)
        m_owner->OnRButtonDown(f, Pt(e->position()));
    e->accept();
}

void WndWidget::mouseMoveEvent(QMouseEvent* e) {
    if (m_manualDrag) {
        move(e->globalPosition().toPoint() - m_dragOffset);
        e->accept();
        return;
    }
    if (!m_owner)
        return;
    CursorScope scope(this);
    if (!m_owner->OnSetCursor())
        unsetCursor();
    // OnSetCursor is the owner's code and may have detached it, hence the second test.
    if (!m_owner)
        return;
    m_owner->OnMouseMove(MouseFlags(e->buttons(), e->modifiers()), Pt(e->position()));
    e->accept();
}

void WndWidget::leaveEvent(QEvent*) {
    if (m_owner && m_owner->m_trackLeave) {
        // One request covers one leave. Clearing it before the call lets the handler ask for the
        // next one.
        m_owner->m_trackLeave = false;
        m_owner->OnMouseLeave();
    }
}

void WndWidget::wheelEvent(QWheelEvent* e) {
    if (!m_owner)
        return;
    const QPoint g = e->globalPosition().toPoint();
    // Unlike the other mouse handlers, this one gets screen coordinates. Returning false hands the
    // event on to the parent widget.
    if (!m_owner->OnMouseWheel(MouseFlags(e->buttons(), e->modifiers()),
                               static_cast<short>(e->angleDelta().y()), CPoint(g.x(), g.y())))
        e->ignore();
}

void WndWidget::keyPressEvent(QKeyEvent* e) {
    if (!m_owner)
        return;
    m_owner->m_keyUnhandled = false;
    // The count is 1 for a fresh press and 2 for an auto-repeat; it marks a repeat and does not
    // count them.
    m_owner->OnKeyDown(QtKeyToVk(e->key()), e->isAutoRepeat() ? 2 : 1, 0);
    // The flag was cleared before the call, so it speaks for this key alone. If the handler
    // detached the owner, the key counts as handled.
    if (m_owner && m_owner->m_keyUnhandled)
        e->ignore();
    else
        e->accept();
}

void WndWidget::keyReleaseEvent(QKeyEvent* e) {
    if (!m_owner)
        return;
    m_owner->m_keyUnhandled = false;
    m_owner->OnKeyUp(QtKeyToVk(e->key()), 1, 0);
    if (m_owner && m_owner->m_keyUnhandled)
        e->ignore();
}

void WndWidget::focusInEvent(QFocusEvent*) {
    if (m_owner)
        m_owner->OnSetFocus(nullptr);
}

void WndWidget::focusOutEvent(QFocusEvent*) {
    if (m_owner)
        m_owner->OnKillFocus(nullptr);
}

void WndWidget::resizeEvent(QResizeEvent*) {
    if (m_owner) {
        // Set before OnSize, so the next paint runs OnPaint for the new size even if the handler
        // asks for nothing.
        m_owner->m_needPaint = true;
        m_owner->OnSize(0, width(), height());
    }
}

void WndWidget::moveEvent(QMoveEvent*) {
    if (m_owner)
        m_owner->OnMove(x(), y());
}

void WndWidget::changeEvent(QEvent* e) {
    if (m_owner && e->type() == QEvent::EnabledChange)
        m_owner->OnEnable(isEnabled());
    if (m_owner && e->type() == QEvent::WindowStateChange && isWindow()) {
        const bool was = static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized;
        // Reports only changes into or out of the minimized state; going from normal to maximized
        // leaves both sides false and sends nothing from here.
        if (was != isMinimized())
            m_owner->OnSize(isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED, width(), height());
    }
    QWidget::changeEvent(e);
}

void WndWidget::showEvent(QShowEvent*) {
    if (m_owner)
        m_owner->OnShowWindow(TRUE, 0);
}

void WndWidget::hideEvent(QHideEvent*) {
    if (m_owner)
        m_owner->OnShowWindow(FALSE, 0);
}

void WndWidget::closeEvent(QCloseEvent* e) {
    // The window decides (WM_CLOSE); Qt must not close it on its own.
    e->ignore();
    if (m_owner)
        m_owner->SendMessage(WM_CLOSE);
}

namespace {
// Keeps the local files in their order and skips other URLs, so a mixed drop yields just its
// files. An empty result makes the drag handlers below refuse.
std::vector<std::string> LocalFiles(const QMimeData* md) {
    std::vector<std::string> out;
    if (!md || !md->hasUrls())
        return out;
    for (const QUrl& u : md->urls())
        if (u.isLocalFile())
            out.push_back(u.toLocalFile().toStdString());
    return out;
}
} // namespace

void WndWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (!LocalFiles(e->mimeData()).empty())
        e->acceptProposedAction();
}

void WndWidget::dragMoveEvent(QDragMoveEvent* e) {
    if (!LocalFiles(e->mimeData()).empty())
        e->acceptProposedAction();
}

void WndWidget::dropEvent(QDropEvent* e) {
    DropFiles drop{LocalFiles(e->mimeData())};
    if (drop.paths.empty() || !m_owner)
        return;
    e->acceptProposedAction();
    // The paths live on this stack frame, which works because SendMessage returns only after the
    // handler has run. A handler that needs them later must copy them.
    m_owner->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
}
