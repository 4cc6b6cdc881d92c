/*
 * Binds a CWnd to a QWidget and parts them again, with one map from widget to window as the way
 * back from Qt to the object. CreateEx has CreateWindowWidget make and register the widget, then
 * sets text and font, calls OnCreate, and shows the window last. The bond ends in DestroyWindow or
 * when Qt deletes the widget itself; both routes drop the map entry, the timers and the surface.
 * The object outlives its widget, so the other methods here also work, or do nothing, without one.
 */
#include "platform/ui/Wnd.h"

#include "platform/ui/WndWidget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

// Lifetime and identity of a window: its widget, creation and destruction, relations,
// style, text, font and icon.

std::unordered_map<QWidget*, CWnd*>& WndRegistry() {
    // Built on the first call, so it exists whichever source file asks first during static
    // initialisation.
    static std::unordered_map<QWidget*, CWnd*> map;
    return map;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Keeps DestroyWindow from calling PostNcDestroy, where a window may delete itself. The
    // derived part is already gone here, so the OnDestroy that runs is the base one.
    m_destroying = true;
    DestroyWindow();
}

QWidget* CWnd::GetSafeHwnd() const {
    return m_hWnd.data();
}

CWnd* CWnd::FromHandle(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        auto it = WndRegistry().find(w);
        if (it != WndRegistry().end())
            return it->second;
        // An owned top-level window has its owner as Qt parent; climbing past it would answer with
        // the wrong window.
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
    // Visibility is left out because GetStyle reads it from the widget.
    m_style = style & ~WS_VISIBLE;
    m_exStyle = exStyle;
    QWidget* parentWidget = parent ? parent->GetSafeHwnd() : nullptr;
    // A top-level window starts without a parent; setParent below gives it the owner and the
    // window flags in one step.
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
    // Inverted rectangles are clamped: left 10 and right 5 give width -5, which becomes 0 for a
    // child and 1 for a top-level window.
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
    WndRegistry()[w] = this;
    // A parent window deletes its children's widgets with its own: forget them then.
    m_destroyedConn = QObject::connect(w, &QObject::destroyed, [this, w] {
        // Qt clears QPointers before it emits destroyed, so m_hWnd is already null and the
        // captured w serves as the key. The sink stays, for a later Create or DestroyWindow.
        WndRegistry().erase(w);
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
    // A live window is refused, not replaced: one object has at most one widget.
    if (m_hWnd)
        return FALSE;
    if ((style & WS_CHILD) && (!parent || !parent->GetSafeHwnd()))
        return FALSE;
    m_nID = id;
    QWidget* w = CreateWindowWidget(style, exStyle, rect, parent);
    SetWindowText(windowName ? windowName : "");
    // The pointer is shared with the parent and may be null, in which case GetFont falls back to
    // the default font.
    if (parent && parent->GetFont())
        m_pFont = parent->m_pFont;
    // Runs before the first show. On -1, DestroyWindow also calls PostNcDestroy, so a window that
    // deletes itself there is gone by the return; no member may be touched after it.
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
    // Cleared first, so that code reached from hide or delete below finds a window without a
    // widget.
    m_hWnd = nullptr;
    // Must precede the deletion: the handler captures this, and a widget deleted later may outlive
    // the object.
    QObject::disconnect(m_destroyedConn);
    if (!w) {
        m_own = nullptr;
        return;
    }
    WndRegistry().erase(w);
    if (m_own) {
        m_own->Orphan();
    }
    if (m_ownsWidget) {
        // A widget cannot be deleted inside its own (or a child's) event handler; later is
        // soon enough.
        if (WndWidget::EventDepth() > 0) {
            // Deletion waits for the event loop, so hiding makes the window vanish at once.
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
    // Never created, or the widget already went with its parent's: only the sink can be left, and
    // neither OnDestroy nor PostNcDestroy runs.
    if (!m_hWnd) {
        MessageSink::Dispose(m_sink);
        return FALSE;
    }
    // Called while widget, map entry and timers still exist, so a handler can use them.
    OnDestroy();
    for (auto& t : m_timers)
        if (m_sink)
            m_sink->killTimer(t.second.qtId);
    m_timers.clear();
    MessageSink::Dispose(m_sink);
    DetachWidget();
    m_surface = QImage();
    // Has to stay last, because the object may delete itself in it.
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
    // Looks at direct children only and takes the first match. Owned top-level windows are Qt
    // children too, hence the isWindow test. The cast lets an id of -1, stored as 0xFFFFFFFF, be
    // found.
    for (QObject* o : m_hWnd->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        auto it = WndRegistry().find(w);
        if (it != WndRegistry().end() && static_cast<int>(it->second->m_nID) == id)
            return it->second;
    }
    return nullptr;
}

DWORD CWnd::GetStyle() const {
    DWORD s = m_style & ~(WS_VISIBLE | WS_DISABLED);
    // isHidden is the widget's own state: a shown child of a hidden parent still counts as
    // visible.
    if (m_hWnd && !m_hWnd->isHidden())
        s |= WS_VISIBLE;
    if (m_hWnd && !m_hWnd->isEnabled())
        s |= WS_DISABLED;
    return s;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    DWORD before = m_style;
    // Removal comes first, so a bit in both masks ends up set: style 6, remove 3, add 1 gives 4,
    // then 5.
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
    // A widget the layer paints itself shows its surface, which setting a text does not redraw.
    if (m_own)
        Invalidate();
}

std::string CWnd::GetWindowText() const {
    QWidget* w = m_hWnd.data();
    // What the user typed is only in the widget. Without a widget both casts give null and the
    // stored text answers.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().toStdString();
    return m_text;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    // Only the pointer is kept, so the font must outlive its use here.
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
    // Never null. The default font is shared, so callers must not change it through this pointer.
    return m_pFont ? m_pFont : const_cast<CFont*>(&DefaultGuiFont());
}
