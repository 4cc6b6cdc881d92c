#include "platform/ui/Wnd.h"

#include "platform/ui/Dc.h"
#include "platform/ui/WndWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <unordered_map>
#include <xcb/xcb.h>

namespace {

std::unordered_map<QWidget*, CWnd*>& Registry() {
    static std::unordered_map<QWidget*, CWnd*> map;
    return map;
}

bool g_quit = false;

// The platform's shortest timer interval.
constexpr UINT kMinTimerMs = 15;

} // namespace

const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

UINT DragQueryFile(HDROP drop, UINT i, std::string* name) {
    if (!drop)
        return 0;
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
        if (DragQueryFile(drop, i, &name) > 0)
            paths.push_back(std::move(name));
    }
    return paths;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
    m_destroying = true;
    DestroyWindow();
}

QWidget* CWnd::GetSafeHwnd() const {
    return m_hWnd.data();
}

CWnd* CWnd::FromHandle(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        auto it = Registry().find(w);
        if (it != Registry().end())
            return it->second;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QWidget* CWnd::CreateWidget(QWidget* parent) {
    auto* w = new WndWidget(this, parent, Qt::Widget);
    // A tab stop takes the keyboard focus when clicked and by Tab.
    if (m_style & WS_TABSTOP)
        w->setFocusPolicy(Qt::StrongFocus);
    m_own = w;
    return w;
}

QWidget* CWnd::CreateWindowWidget(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent) {
    m_style = style & ~WS_VISIBLE;
    m_exStyle = exStyle;
    QWidget* parentWidget = parent ? parent->GetSafeHwnd() : nullptr;
    QWidget* w = CreateWidget((style & WS_CHILD) ? parentWidget : nullptr);
    if (!(style & WS_CHILD)) {
        // Top-level: borderless unless it has a caption. A captioned window has a title and,
        // with a system menu, a close box; it is never maximised. A borderless window owned
        // by another stays above its owner and has no taskbar entry of its own.
        Qt::WindowFlags flags;
        if (style & WS_CAPTION) {
            flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (style & WS_SYSMENU)
                flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        } else {
            flags = (parentWidget ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint;
        }
        m_pOwner = parent;
        if (parentWidget)
            w->setParent(parentWidget, flags);
        else
            w->setWindowFlags(flags);
    }
    AttachWidget(w, true);
    const CRect rc(rect);
    if (style & WS_CHILD) {
        w->setGeometry(rc.left, rc.top, std::max(0, rc.Width()), std::max(0, rc.Height()));
        // Explicitly hidden: Qt would otherwise show it with its parent.
        w->hide();
    } else {
        w->move(rc.left, rc.top);
        w->resize(std::max(1, rc.Width()), std::max(1, rc.Height()));
    }
    if (style & WS_DISABLED)
        w->setEnabled(false);
    return w;
}

void CWnd::AttachWidget(QWidget* w, bool owned) {
    m_hWnd = w;
    m_ownsWidget = owned;
    Registry()[w] = this;
    // A parent window deletes its children's widgets with its own: forget them then.
    m_destroyedConn = QObject::connect(w, &QObject::destroyed, [this, w] {
        Registry().erase(w);
        m_own = nullptr;
        m_surface = QImage();
        for (auto& t : m_timers)
            if (m_sink)
                m_sink->killTimer(t.second.qtId);
        m_timers.clear();
    });
    if (!m_sink)
        m_sink = std::make_unique<MessageSink>(this);
    m_needPaint = true;
    m_surface = QImage();
}

BOOL CWnd::Create(LPCSTR, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, nullptr, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
    if (m_hWnd)
        return FALSE;
    if ((style & WS_CHILD) && (!parent || !parent->GetSafeHwnd()))
        return FALSE;
    m_nID = id;
    QWidget* w = CreateWindowWidget(style, exStyle, rect, parent);
    SetWindowText(windowName ? windowName : "");
    if (parent && parent->GetFont())
        m_pFont = parent->m_pFont;
    if (OnCreate() == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (style & WS_VISIBLE)
        w->show();
    return TRUE;
}

void CWnd::DetachWidget() {
    QWidget* w = m_hWnd.data();
    m_hWnd = nullptr;
    QObject::disconnect(m_destroyedConn);
    if (!w) {
        m_own = nullptr;
        return;
    }
    Registry().erase(w);
    if (m_own) {
        m_own->Orphan();
    }
    if (m_ownsWidget) {
        // A widget cannot be deleted inside its own (or a child's) event handler; later is
        // soon enough.
        if (WndWidget::EventDepth() > 0) {
            w->hide();
            w->deleteLater();
        } else {
            delete w;
        }
    }
    m_own = nullptr;
    m_ownsWidget = false;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) {
        MessageSink::Dispose(m_sink);
        return FALSE;
    }
    OnDestroy();
    for (auto& t : m_timers)
        if (m_sink)
            m_sink->killTimer(t.second.qtId);
    m_timers.clear();
    MessageSink::Dispose(m_sink);
    DetachWidget();
    m_surface = QImage();
    if (!m_destroying)
        PostNcDestroy();
    return TRUE;
}

// ---- relations ---------------------------------------------------------------------------

CWnd* CWnd::GetParent() const {
    if (!m_hWnd)
        return nullptr;
    if (m_hWnd->isWindow())
        return m_pOwner;
    return FromHandle(m_hWnd->parentWidget());
}

CWnd* CWnd::GetTopLevelParent() {
    if (!m_hWnd)
        return nullptr;
    return FromHandle(m_hWnd->window());
}

CWnd* CWnd::GetDlgItem(int id) const {
    if (!m_hWnd)
        return nullptr;
    for (QObject* o : m_hWnd->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        auto it = Registry().find(w);
        if (it != Registry().end() && static_cast<int>(it->second->m_nID) == id)
            return it->second;
    }
    return nullptr;
}

DWORD CWnd::GetStyle() const {
    DWORD s = m_style & ~(WS_VISIBLE | WS_DISABLED);
    if (m_hWnd && !m_hWnd->isHidden())
        s |= WS_VISIBLE;
    if (m_hWnd && !m_hWnd->isEnabled())
        s |= WS_DISABLED;
    return s;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    DWORD before = m_style;
    m_style = (m_style & ~remove) | add;
    if (m_hWnd) {
        if ((remove & WS_VISIBLE) && !(add & WS_VISIBLE))
            m_hWnd->hide();
        if (add & WS_VISIBLE)
            m_hWnd->show();
    }
    StyleChanged();
    return before != m_style;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    DWORD before = m_exStyle;
    m_exStyle = (m_exStyle & ~remove) | add;
    return before != m_exStyle;
}

void CWnd::SetWindowText(const std::string& text) {
    m_text = text;
    QWidget* w = m_hWnd.data();
    if (!w)
        return;
    const QString q = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(q);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(q);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(q);
    else if (w->isWindow())
        w->setWindowTitle(q);
    if (m_own)
        Invalidate();
}

std::string CWnd::GetWindowText() const {
    QWidget* w = m_hWnd.data();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().toStdString();
    return m_text;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    m_pFont = font;
    if (m_hWnd && font && font->IsValid() && !m_own)
        m_hWnd->setFont(font->GetQFont());
    if (redraw)
        Invalidate();
}

void CWnd::SetIcon(const QIcon* icon, BOOL) {
    if (m_hWnd && icon)
        m_hWnd->setWindowIcon(*icon);
}

CFont* CWnd::GetFont() const {
    return m_pFont ? m_pFont : const_cast<CFont*>(&DefaultGuiFont());
}

// ---- placement ---------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int cmd) {
    if (!m_hWnd)
        return FALSE;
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
        m_hWnd->resize(std::max(1, w), std::max(1, h));
    } else {
        m_hWnd->setGeometry(x, y, w, h);
    }
    if (repaint)
        Invalidate();
}

void CWnd::MoveWindow(const RECT& rc, BOOL repaint) {
    MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    QWidget* w = m_hWnd.data();
    if (!w)
        return FALSE;
    if (!(flags & SWP_NOZORDER) && w->isWindow() &&
        (insertAfter == &wndTopMost || insertAfter == &wndNoTopMost)) {
        const bool on = insertAfter == &wndTopMost;
        Qt::WindowFlags f = w->windowFlags();
        f.setFlag(Qt::WindowStaysOnTopHint, on);
        if (QWindow* win = w->windowHandle()) {
            // Change the native window in place: QWidget::setWindowFlags would recreate
            // (and hide) it.
            win->setFlags(f);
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
    BOOL wasDisabled = !m_hWnd->isEnabled();
    m_hWnd->setEnabled(enable != 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd && m_hWnd->isEnabled();
}

// ---- painting ------------------------------------------------------------------------------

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

// ---- input ---------------------------------------------------------------------------------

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
    auto it = Registry().find(g);
    return it == Registry().end() ? nullptr : it->second;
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
    m_mouseUnhandled = true;
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    m_mouseUnhandled = true;
}
void CWnd::OnLButtonDblClk(UINT flags, CPoint p) {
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

// ---- timers and messages -------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
    if (!m_hWnd || !m_sink)
        return 0;
    KillTimer(id);
    const UINT interval = std::max(elapseMs, kMinTimerMs);
    const int qtId = m_sink->startTimer(static_cast<int>(interval), Qt::PreciseTimer);
    if (qtId == 0)
        return 0;
    Timer& t = m_timers[id];
    t.qtId = qtId;
    t.interval = interval;
    t.since.start();
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return FALSE;
    if (m_sink)
        m_sink->killTimer(it->second.qtId);
    m_timers.erase(it);
    return TRUE;
}

void CWnd::DeliverTimer(int qtTimerId) {
    for (auto& entry : m_timers) {
        Timer& t = entry.second;
        if (t.qtId != qtTimerId)
            continue;
        m_sink->killTimer(qtTimerId);
        const qint64 due = static_cast<qint64>(t.interval) * 1000000;
        const qint64 elapsed = t.since.nsecsElapsed();
        if (elapsed < due) {
            // Early by the event loop's rounding: wait for the rest of the interval.
            const int rest = static_cast<int>((due - elapsed + 999999) / 1000000);
            t.qtId = m_sink->startTimer(std::max(1, rest), Qt::PreciseTimer);
            return;
        }
        // The next tick is a full interval from now, however late this one came.
        t.since.restart();
        t.qtId = m_sink->startTimer(static_cast<int>(t.interval), Qt::PreciseTimer);
        SendMessage(WM_TIMER, entry.first, 0);
        return;
    }
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return WindowProc(msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!m_sink || !m_hWnd)
        return FALSE;
    QCoreApplication::postEvent(m_sink.get(), new PostedMessageEvent(msg, wParam, lParam));
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = m_messageMap.find(msg);
    if (it != m_messageMap.end())
        return it->second(wParam, lParam);
    switch (msg) {
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        break;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    default:
        break;
    }
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_NCLBUTTONDOWN && wParam == HTCAPTION)
        BeginMoveDrag();
    return 0;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    auto it = m_commandMap.find(LOWORD(wParam));
    if (it == m_commandMap.end())
        return FALSE;
    it->second();
    return TRUE;
}

void CWnd::BeginMoveDrag() {
    QWidget* top = m_hWnd ? m_hWnd->window() : nullptr;
    if (!top || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // With a window manager the move is its own; without one, follow the pointer.
    if (QWindow* win = top->windowHandle())
        if (QGuiApplication::platformName() == QLatin1String("xcb") && win->startSystemMove())
            return;
    if (auto* own = dynamic_cast<WndWidget*>(top))
        own->StartManualDrag(QCursor::pos());
}

// ---- free functions ------------------------------------------------------------------------

void SetWindowAlpha(CWnd* wnd, int alpha) {
    if (!wnd || !wnd->GetSafeHwnd())
        return;
    alpha = std::clamp(alpha, 0, 255);
    wnd->m_exStyle |= WS_EX_LAYERED;
    wnd->m_alpha = alpha;
    QWidget* top = wnd->GetSafeHwnd()->window();
    top->setWindowOpacity(alpha / 255.0);
    // The window system hears of the change now, not whenever something next happens to
    // send it: an idle window would otherwise keep its old opacity.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            if (xcb_connection_t* c = x11->connection())
                xcb_flush(c);
}

void UseSmallUploads() {
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void PumpWaitingMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PostQuitMessage(int code) {
    g_quit = true;
    QCoreApplication::exit(code);
}

bool QuitRequested() {
    return g_quit;
}

void ClearQuitRequest() {
    if (!g_quit)
        return;
    g_quit = false;
    // Qt refuses every new event loop after QCoreApplication::exit until its own exec()
    // returns: one that ends at once lets loops run again.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QTimer::singleShot(0, app, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

short GetKeyState(UINT vk) {
    switch (vk) {
    case VK_SHIFT:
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
    return static_cast<DWORD>(MAKELPARAM(q.x(), q.y()));
}
