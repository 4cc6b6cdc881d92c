// A QApplication on the offscreen platform for the widget tests of this folder.
#pragma once

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <functional>

namespace testsupport {

// `scaleFactor` (Qt's QT_SCALE_FACTOR, as "2") counts only on the first call: the
// application object is made once per test program.
inline QApplication& GuiApp(const char* scaleFactor = nullptr) {
    static QApplication* app = [scaleFactor] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (scaleFactor)
            qputenv("QT_SCALE_FACTOR", scaleFactor);
        static int argc = 1;
        static char name[] = "melodeck-test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Delivers a mouse event at `at` (the widget's coordinates) as the window system would.
inline void SendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void SendPress(QWidget* w, QPointF at) {
    SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
inline void SendRelease(QWidget* w, QPointF at) {
    SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Runs `step` on the next popup menu that opens other than `previous` (a sub-menu opened
// from it, say), retrying until one is open.
inline void OnNextPopup(std::function<void(QMenu*)> step, QMenu* previous = nullptr) {
    QTimer::singleShot(20, [step, previous] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m || m == previous)
            return OnNextPopup(step, previous);
        step(m);
    });
}

} // namespace testsupport
