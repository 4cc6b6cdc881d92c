/*
 * Links windows to Qt's focus, mouse grab, pointer and key state, and supplies the default answers
 * to input. Focus and capture are not stored in CWnd: they are asked of Qt and mapped back to a
 * window object. The default button and key handlers just raise a flag, which tells the
 * dispatching side that no override dealt with the event.
 */
#include "platform/ui/Wnd.h"

#include "platform/ui/WndWidget.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

// Input of a window: keyboard focus, mouse capture, the default input handlers, dragging
// a window by its background, dropped files, and the key and pointer state.

CWnd* CWnd::SetFocus() {
    CWnd* old = GetFocus();
    if (m_hWnd)
        m_hWnd->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus() {
    return FromHandle(QApplication::focusWidget());
}

CWnd* CWnd::SetCapture() {
    CWnd* old = GetCapture();
    if (m_hWnd)
        m_hWnd->grabMouse();
    return old;
}

CWnd* CWnd::GetCapture() {
    QWidget* g = QWidget::mouseGrabber();
    // Exact lookup, unlike GetFocus: a grab by an unregistered widget gives null, not its nearest
    // registered ancestor.
    auto it = WndRegistry().find(g);
    return it == WndRegistry().end() ? nullptr : it->second;
}

BOOL ReleaseCapture() {
    if (QWidget* g = QWidget::mouseGrabber()) {
        g->releaseMouse();
        return TRUE;
    }
    return TRUE;
}

void CWnd::TrackMouseLeave() {
    m_trackLeave = true;
}

CWnd* CWnd::WindowFromPoint(POINT screen) {
    return FromHandle(QApplication::widgetAt(QPoint(screen.x, screen.y)));
}

void CWnd::DragAcceptFiles(BOOL accept) {
    if (m_hWnd)
        m_hWnd->setAcceptDrops(accept != 0);
}

void CWnd::OnLButtonDown(UINT, CPoint) {
    // An override that calls this base version thereby reports the press as unhandled.
    m_mouseUnhandled = true;
}

void CWnd::OnLButtonUp(UINT, CPoint) {
    m_mouseUnhandled = true;
}

void CWnd::OnLButtonDblClk(UINT flags, CPoint p) {
    // A virtual call, so a class that overrides only OnLButtonDown also receives the second press
    // of a double click.
    OnLButtonDown(flags, p);
}

void CWnd::OnRButtonDown(UINT, CPoint) {
    m_mouseUnhandled = true;
}

void CWnd::OnRButtonUp(UINT, CPoint) {
    m_mouseUnhandled = true;
}

void CWnd::OnMouseMove(UINT, CPoint) {}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return FALSE;
}

void CWnd::OnKeyDown(UINT, UINT, UINT) {
    m_keyUnhandled = true;
}

void CWnd::OnKeyUp(UINT, UINT, UINT) {
    m_keyUnhandled = true;
}

void CWnd::OnClose() {
    DestroyWindow();
}

void CWnd::BeginMoveDrag() {
    QWidget* top = m_hWnd ? m_hWnd->window() : nullptr;
    // A drag ends with the button's release, so none starts unless the button is down.
    if (!top || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // With a window manager the move is its own; without one, follow the pointer.
    if (QWindow* win = top->windowHandle())
        if (QGuiApplication::platformName() == QLatin1String("xcb") && win->startSystemMove())
            return;
    if (auto* own = dynamic_cast<WndWidget*>(top))
        own->StartManualDrag(QCursor::pos());
}

UINT DragQueryFile(HDROP drop, UINT i, std::string* name) {
    if (!drop)
        return 0;
    // Must come before the range test, which would reject this value. With two paths, 0xFFFFFFFF
    // gives 2, index 1 the second path's length, and index 2 gives 0 with name untouched.
    if (i == 0xFFFFFFFFu)
        return static_cast<UINT>(drop->paths.size());
    if (i >= drop->paths.size())
        return 0;
    if (name)
        *name = drop->paths[i];
    return static_cast<UINT>(drop->paths[i].size());
}

std::vector<std::string> DragQueryFiles(HDROP drop) {
    std::vector<std::string> paths;
    const UINT n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr);
    for (UINT i = 0; i < n; ++i) {
        std::string name;
        // Empty paths are left out, so the result can be shorter than n.
        if (DragQueryFile(drop, i, &name) > 0)
            paths.push_back(std::move(name));
    }
    return paths;
}

short GetKeyState(UINT vk) {
    switch (vk) {
    case VK_SHIFT:
        // -128 is 0xFF80 in 16 bits: the sign bit says down, the low bit stays clear. Modifiers
        // are queried from the window system now, while mouseButtons follows the events Qt has
        // processed.
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ? -128 : 0;
    case VK_CONTROL:
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) ? -128 : 0;
    case VK_LBUTTON:
        return (QGuiApplication::mouseButtons() & Qt::LeftButton) ? -128 : 0;
    case VK_RBUTTON:
        return (QGuiApplication::mouseButtons() & Qt::RightButton) ? -128 : 0;
    default:
        return 0;
    }
}

BOOL GetCursorPos(POINT* p) {
    if (!p)
        return FALSE;
    const QPoint q = QCursor::pos();
    p->x = q.x(), p->y = q.y();
    return TRUE;
}

DWORD GetMessagePos() {
    const QPoint q = QCursor::pos();
    // Takes the position at the time of the call. x = -5, y = 20 packs to 0x0014FFFB, so each half
    // must be read back as a signed 16-bit value.
    return static_cast<DWORD>(MAKELPARAM(q.x(), q.y()));
}
