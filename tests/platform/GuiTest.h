// A QApplication on the offscreen platform for the widget tests of this folder.
#pragma once

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <QtGlobal>

namespace testsupport {

inline QApplication& GuiApp() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "melodeck-test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace testsupport
