// Top-level windows on a real X server (Xvfb, no window manager): exact positions, and
// dragging a borderless window by its background with the pointer driven by xdotool.
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Keeps the Qt loop running for `ms` milliseconds.
void Spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Keeps the Qt loop running until `done` holds or `ms` milliseconds have passed; the
// X server and the pointer tool take their time on a loaded machine.
template <typename Pred> bool SpinUntil(Pred done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

bool Xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(10)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (t.elapsed() > 10000) {
            p.kill();
            p.waitForFinished(1000);
            return false;
        }
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A borderless window that is dragged by its background, as the skinned windows are.
class Draggable : public CWnd {
  public:
    int presses = 0;

  protected:
    void OnLButtonDown(UINT flags, CPoint p) override {
        ++presses;
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
        CWnd::OnLButtonDown(flags, p);
    }
};

class X11Test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        int display = 90 + static_cast<int>(getpid() % 60);
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
            ++display;
        s_display = ":" + std::to_string(display);
        s_xvfb = new QProcess;
        s_xvfb->start(QStringLiteral("Xvfb"),
                      {QString::fromStdString(s_display), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1024x768x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-noreset")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
        for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
            usleep(50000);
        qputenv("DISPLAY", QByteArray::fromStdString(s_display));
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "x11-test";
        static char* argv[] = {name, nullptr};
        s_app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete s_app;
        s_app = nullptr;
        s_xvfb->terminate();
        s_xvfb->waitForFinished(3000);
        delete s_xvfb;
    }
    static inline QProcess* s_xvfb = nullptr;
    static inline QApplication* s_app = nullptr;
    static inline std::string s_display;
};

TEST_F(X11Test, WindowsSitWhereTheyArePutAndFollowABackgroundDrag) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Draggable w;
    ASSERT_TRUE(w.Create(nullptr, "Melodeck", WS_POPUP | WS_VISIBLE, CRect(200, 200, 562, 386),
                         nullptr, 0));
    CRect rc;
    auto placedAt = [&](const CRect& want) {
        w.GetWindowRect(&rc);
        return rc == want;
    };
    EXPECT_TRUE(SpinUntil([&] { return placedAt(CRect(200, 200, 562, 386)); })) << rc.left;
    Spin(200);

    ASSERT_TRUE(
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("250"), QStringLiteral("250")}));
    Spin(100);
    ASSERT_TRUE(Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    EXPECT_TRUE(SpinUntil([&] { return w.presses >= 1; }));
    Spin(100);
    EXPECT_EQ(w.presses, 1);
    for (int step = 1; step <= 5; ++step) {
        ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(250 + 10 * step),
                             QString::number(250 + 6 * step)}));
        Spin(60);
    }
    ASSERT_TRUE(Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(SpinUntil([&] { return placedAt(CRect(250, 230, 612, 416)); }))
        << "moved with the pointer, now at " << rc.left << "," << rc.top;
    Spin(200);

    // After the release the pointer no longer moves the window.
    ASSERT_TRUE(
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("500")}));
    Spin(150);
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc.left, 250);

    // Always on top and opacity on the real server do not disturb the placement.
    w.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowAlpha(&w, 128);
    Spin(150);
    EXPECT_TRUE(w.IsWindowVisible());
    EXPECT_TRUE(w.IsTopMost());
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(250, 230, 612, 416));
}

} // namespace
