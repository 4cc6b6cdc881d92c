// Inside the window layer: drawing a window's surface straight onto its X11 window, for a
// window that changes many times a second (the spectrum). Qt's own path paints the
// rectangle into the top-level window's backing store, uploads it to a server-side pixmap
// and copies it from there; this puts the pixels onto the window in one request.
//
// Qt's backing store is left behind by it: when the window system asks for the window to be
// drawn again (an expose), every widget drawn this way is repainted from its surface first,
// so what Qt then shows is current. Nothing outside src/platform/ui includes this file.
#pragma once

#include <QImage>
#include <QRect>

class QWidget;

// Puts the logical rectangle `rect` of `widget`'s `surface` (device pixels at the surface's
// ratio) onto the screen, clipped to what of the widget is visible. False, having done
// nothing, where this cannot be done exactly: not on X11, a widget with a native window of
// its own, a fractional screen ratio, a window whose pixel format is not 32-bit RGB, a
// window not exposed.
bool BlitToX11(QWidget* widget, const QImage& surface, const QRect& rect);
