/*
 * Turns Qt's screen list into plain rectangles for placing windows, the primary screen first.
 */
#include "platform/ui/Screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Adds the width because QRect::right() is one pixel short: 1920 pixels from 0 give right = 1920.
CRect RectOf(const QRect& r) {
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

} // namespace

std::vector<ScreenAreas> GetScreenAreas() {
    std::vector<ScreenAreas> out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        out.push_back({RectOf(primary->geometry()), RectOf(primary->availableGeometry())});
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary)
            out.push_back({RectOf(s->geometry()), RectOf(s->availableGeometry())});
    return out;
}
