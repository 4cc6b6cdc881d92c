// Top-level windows on a real X server (Xvfb, no window manager): exact positions,
// dragging a borderless window by its background with the pointer driven by xdotool, and
// what a window DC draws outside the event handlers reaching the screen.
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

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
        QStringList args = {
            QString::fromStdString(s_display), QStringLiteral("-screen"),   QStringLiteral("0"),
            QStringLiteral("1024x768x24"),     QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset")};
        // A server without shared memory, for the pictures' other way to the screen.
        if (!ServerShares())
            args << QStringLiteral("-extension") << QStringLiteral("MIT-SHM");
        s_xvfb->start(QStringLiteral("Xvfb"), args);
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
    static bool ServerShares() { return qEnvironmentVariableIsEmpty("X11_TEST_NO_SHM"); }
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

// The screen's pixels of a rectangle in screen coordinates, read back from the X server.
QImage ScreenPixels(const QRect& r) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(r.x()), int16_t(r.y()),
                      uint16_t(r.width()), uint16_t(r.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage image(r.size(), QImage::Format_RGB32);
    const auto* data = xcb_get_image_data(reply);
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(image.scanLine(y), data + size_t(y) * size_t(r.width()) * 4,
                    size_t(r.width()) * 4);
    std::free(reply);
    return image;
}

QRect OnScreen(const CWnd& w) {
    CRect rc;
    w.GetWindowRect(&rc);
    return QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

// The colour every pixel of `image` has, or -1 when they differ.
qint64 OneColour(const QImage& image) {
    if (image.isNull())
        return -1;
    const QRgb first = image.pixel(0, 0) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != first)
                return -1;
    return first;
}

// A window that draws between events (as the spectrum does on its timer) shows what it drew
// at once; the screen keeps showing it after the window has been covered and uncovered;
// what lies over it (a sibling stacked above, the edge of its parent) stays on top.
TEST_F(X11Test, WhatADcDrawsBetweenEventsIsOnTheScreenAndOutlastsAnExpose) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CWnd top, panel, view, cover;
    ASSERT_TRUE(
        top.Create(nullptr, "Drawn", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 260), nullptr, 0));
    // The view is larger than its panel, which clips it, as the main window's bars are.
    ASSERT_TRUE(panel.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &top, 0));
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 120), &panel, 0));
    ASSERT_TRUE(SpinUntil([&] {
        return top.GetSafeHwnd()->windowHandle() && top.GetSafeHwnd()->windowHandle()->isExposed();
    }));
    Spin(200);

    auto fill = [&](CWnd& w, COLORREF c) {
        CClientDC dc(&w);
        dc.FillSolidRect(0, 0, 240, 120, c);
    };
    const QRect shown = OnScreen(panel); // the part of the view that shows
    fill(view, RGB(200, 30, 40));
    EXPECT_TRUE(SpinUntil([&] { return OneColour(ScreenPixels(shown)) == 0xC81E28; }, 2000))
        << "drawn between events, the pixels are on the screen";

    // Covered by another top-level window and uncovered: the X server asks for the pixels
    // again, and the window answers with what it drew last, not with what it showed before.
    ASSERT_TRUE(
        cover.Create(nullptr, "Cover", WS_POPUP | WS_VISIBLE, CRect(80, 80, 420, 280), nullptr, 0));
    ASSERT_TRUE(SpinUntil([&] {
        return cover.GetSafeHwnd()->windowHandle() &&
               cover.GetSafeHwnd()->windowHandle()->isExposed();
    }));
    Spin(200);
    cover.ShowWindow(SW_HIDE);
    Spin(300);
    EXPECT_EQ(OneColour(ScreenPixels(shown)), 0xC81E28) << "uncovered";
    fill(view, RGB(20, 180, 60));
    EXPECT_TRUE(SpinUntil([&] { return OneColour(ScreenPixels(shown)) == 0x14B43C; }, 2000));
    cover.ShowWindow(SW_SHOW);
    Spin(200);
    cover.ShowWindow(SW_HIDE);
    Spin(300);
    EXPECT_EQ(OneColour(ScreenPixels(shown)), 0x14B43C) << "uncovered again";

    // A sibling stacked above the panel keeps its own pixels where it overlaps the view.
    CWnd over;
    ASSERT_TRUE(over.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(150, 60, 250, 140), &top, 0));
    Spin(200);
    fill(over, RGB(10, 20, 230));
    fill(view, RGB(240, 200, 10));
    Spin(300);
    const QRect both = shown.intersected(OnScreen(over));
    ASSERT_FALSE(both.isEmpty());
    EXPECT_EQ(OneColour(ScreenPixels(both)), 0x0A14E6) << "the sibling above stays on top";
    const QRect viewOnly(shown.topLeft(), QSize(both.left() - shown.left(), shown.height()));
    EXPECT_EQ(OneColour(ScreenPixels(viewOnly)), 0xF0C80A);
}

// Whether this process has the memory it shares with the X server for pictures mapped.
bool PictureMemoryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("melodeck-pictures");
}

// Pictures put while the server serves another client wait in the server's queue, their
// pixels in memory shared with it where it has that; the many put after them must not
// change what the waiting ones show.
TEST_F(X11Test, PicturesQueuedBehindABusyServerShowWhatWasDrawn) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CWnd top, view;
    ASSERT_TRUE(
        top.Create(nullptr, "Busy", WS_POPUP | WS_VISIBLE, CRect(100, 100, 356, 228), nullptr, 0));
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 256, 128), &top, 0));
    ASSERT_TRUE(SpinUntil([&] {
        return top.GetSafeHwnd()->windowHandle() && top.GetSafeHwnd()->windowHandle()->isExposed();
    }));
    Spin(200);
    auto fill = [&](const CRect& r, COLORREF c) {
        CClientDC dc(&view);
        dc.FillSolidRect(r.left, r.top, r.Width(), r.Height(), c);
    };
    fill(CRect(0, 0, 256, 128), RGB(0, 0, 0));
    EXPECT_EQ(PictureMemoryMapped(), ServerShares());

    // Another client grabs the server: until it lets go, nothing of ours is done.
    xcb_connection_t* other = xcb_connect(s_display.c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    xcb_grab_server(other);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    std::thread release([other] {
        usleep(600000);
        xcb_ungrab_server(other);
        xcb_flush(other);
    });
    // Eight stripes drawn once, then 200 pictures of 64 KiB below them, many times what the
    // shared memory holds.
    auto stripe = [](int k) { return RGB(40 + 20 * k, 200 - 20 * k, 100); };
    for (int k = 0; k < 8; ++k)
        fill(CRect(32 * k, 0, 32 * k + 32, 64), stripe(k));
    for (int i = 0; i < 200; ++i)
        fill(CRect(0, 64, 256, 128), RGB(i, i, 255 - i));
    release.join();
    xcb_disconnect(other);

    const QRect at = OnScreen(top);
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(SpinUntil(
            [&] {
                return OneColour(ScreenPixels(QRect(at.x() + 32 * k, at.y(), 32, 64))) ==
                       (qint64(GetRValue(stripe(k))) << 16 | GetGValue(stripe(k)) << 8 |
                        GetBValue(stripe(k)));
            },
            2000))
            << "stripe " << k;
    EXPECT_EQ(OneColour(ScreenPixels(QRect(at.x(), at.y() + 64, 256, 64))), 0xC7C738);
}

} // namespace
