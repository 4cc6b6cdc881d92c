// Helpers for the skin control tests: a parent window with a known background that records
// what its controls post, pixel access and synthetic input.
#pragma once

#include "../platform/GuiTest.h"

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <ostream>
#include <string>
#include <vector>

namespace skintest {

// A distinctive background: every pixel differs from its neighbours and from pure black,
// white and the skins' greys.
inline COLORREF BoardColour(int x, int y) {
    return RGB(40 + (x * 7) % 200, 30 + (y * 11) % 200, 90 + ((x + y) * 5) % 150);
}

// Paints a window with the board pattern, moved `shift` pixels to the left.
inline void PaintBoard(CWnd& wnd, int shift = 0) {
    CPaintDC dc(&wnd);
    CRect rc;
    wnd.GetClientRect(&rc);
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x)
            dc.SetPixel(x, y, BoardColour(x + shift, y));
}

struct Posted {
    UINT msg;
    WPARAM w;
    LPARAM l;
    bool operator==(const Posted& o) const { return msg == o.msg && w == o.w && l == o.l; }
};
inline std::ostream& operator<<(std::ostream& os, const Posted& p) {
    return os << "{" << p.msg << ", " << p.w << ", " << p.l << "}";
}

// A top-level window painted with BoardColour that records posted slider messages and
// commands.
class Board : public CWnd {
  public:
    Board() {
        MapMessage(WM_SLIDER_MOVING, &Board::OnSlider<WM_SLIDER_MOVING>);
        MapMessage(WM_SLIDER_MOVED, &Board::OnSlider<WM_SLIDER_MOVED>);
    }
    void Open(int w, int h) {
        CreateEx(0, nullptr, "board", WS_POPUP, CRect(0, 0, w, h), nullptr, 0);
        ShowWindow(SW_SHOW);
        PumpWaitingMessages();
    }
    std::vector<Posted> log;
    std::vector<UINT> commands;

  protected:
    template <UINT M> LRESULT OnSlider(WPARAM w, LPARAM l) {
        log.push_back({M, w, l});
        return 0;
    }
    void OnPaint() override { PaintBoard(*this); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

// What a window shows, as COLORREF values.
inline COLORREF ShownPixel(const QImage& img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}
inline QImage Shot(CWnd& wnd) {
    PumpWaitingMessages();
    return wnd.GetSafeHwnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
inline COLORREF BitmapPixel(HBITMAP b, int x, int y) {
    const QRgb c = b->image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

inline void Mouse(CWnd& wnd, QEvent::Type type, int x, int y, Qt::MouseButton button,
                  Qt::MouseButtons held) {
    testsupport::SendMouse(wnd.GetSafeHwnd(), type, QPointF(x, y), button, held);
}
inline void Press(CWnd& wnd, int x, int y) {
    Mouse(wnd, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
}
inline void Drag(CWnd& wnd, int x, int y) {
    Mouse(wnd, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
}
inline void Release(CWnd& wnd, int x, int y) {
    Mouse(wnd, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}
inline void Key(CWnd& wnd, int qtKey) {
    QKeyEvent e(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(wnd.GetSafeHwnd(), &e);
}

} // namespace skintest
