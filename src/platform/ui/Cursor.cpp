/*
 * Turns cursor and icon resources into Qt cursors and icons and puts a cursor shape on a widget.
 * CursorScope names a widget in g_cursorWidget, and SetCursor looks there first, so a cursor set
 * inside a scope goes to that widget wherever the pointer is. Loaded resources are kept in one map
 * per kind, and callers get shared pointers that they must not delete.
 */
#include "platform/ui/Cursor.h"

#include "platform/ui/GdiObjects.h"
#include "platform/ui/Resources.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <map>

namespace {
QWidget* g_cursorWidget = nullptr;
HCURSOR g_current = nullptr;
} // namespace

HCURSOR LoadCursorResource(UINT id) {
    // Kept for the life of the program, like the cursors themselves.
    static auto& cache = *new std::map<UINT, CursorData*>;
    auto it = cache.find(id);
    if (it != cache.end())
        return it->second;
    const CursorRes* r = res::FindCursor(id);
    if (!r)
        return nullptr;
    const QPixmap pm = QPixmap::fromImage(ReadImageFile(r->file));
    // A failed load is not put in the cache, so the next call for this id tries again.
    if (pm.isNull())
        return nullptr;
    auto* c = new CursorData{QCursor(pm, r->hotX, r->hotY)};
    cache[id] = c;
    return c;
}

HCURSOR LoadStandardCursor(UINT idc) {
    static const CursorData arrow{QCursor(Qt::ArrowCursor)};
    static const CursorData hand{QCursor(Qt::PointingHandCursor)};
    static const CursorData sizens{QCursor(Qt::SizeVerCursor)};
    switch (idc) {
    case IDC_ARROW:
        return &arrow;
    case IDC_HAND:
        return &hand;
    case IDC_SIZENS:
        return &sizens;
    default:
        return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR cursor) {
    // One value serves the whole program: the caller gets back the last cursor set, whichever
    // widget it was set on.
    HCURSOR old = g_current;
    g_current = cursor;
    // Outside an OnSetCursor handler: the window holding the mouse, or the one under it.
    QWidget* target = g_cursorWidget;
    if (!target)
        target = QWidget::mouseGrabber();
    if (!target)
        target = QApplication::widgetAt(QCursor::pos());
    if (target) {
        if (cursor)
            target->setCursor(cursor->cursor);
        else
            target->unsetCursor();
    }
    return old;
}

CWaitCursor::CWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor() {
    QApplication::restoreOverrideCursor();
}

CursorScope::CursorScope(QWidget* w) : m_prev(g_cursorWidget) {
    g_cursorWidget = w;
}

CursorScope::~CursorScope() {
    // Restoring the outer widget lets scopes nest, provided they end in reverse order.
    g_cursorWidget = m_prev;
}

HICON LoadIconResource(UINT id) {
    static auto& cache = *new std::map<UINT, QIcon*>;
    auto it = cache.find(id);
    if (it != cache.end())
        return it->second;
    const IconRes* r = res::FindIcon(id);
    if (!r)
        return nullptr;
    auto* icon = new QIcon;
    for (size_t i = 0; i < r->count; ++i) {
        const QImage image = ReadImageFile(r->files[i]);
        if (!image.isNull())
            icon->addPixmap(QPixmap::fromImage(image));
    }
    // An icon without a single readable image counts as missing.
    if (icon->isNull()) {
        delete icon;
        return nullptr;
    }
    cache[id] = icon;
    return icon;
}
