// Drawing at a device pixel ratio of 2: skin pixels become exact 2 x 2 squares, text is
// drawn at the device resolution, and everything the program sees stays in logical pixels.
// The ratio is Qt's, set before the application object exists, so this is a program of its
// own.
#include "GuiTest.h"

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "res/ResourceIds.h"
#include "skin/SkinMask.h"

#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kRatio = 2;

class HiDpiTest : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::GuiApp("2"); }
};

// A top-level window whose paint handler runs `paint`.
class Canvas : public CWnd {
  public:
    std::function<void(CDC&)> paint;

  protected:
    void OnPaint() override {
        CPaintDC dc(this);
        if (paint)
            paint(dc);
    }
};

// What the window shows on the screen, in device pixels.
QImage Shot(CWnd& w) {
    return w.GetSafeHwnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The device pixels of `shot` at logical `at` that differ from `picture` with each of its
// pixels a kRatio x kRatio square.
int DiffFromDoubled(const QImage& shot, QPoint at, const QImage& picture) {
    int diff = 0;
    for (int y = 0; y < picture.height() * kRatio; ++y)
        for (int x = 0; x < picture.width() * kRatio; ++x)
            if ((shot.pixel(at.x() * kRatio + x, at.y() * kRatio + y) & 0xFFFFFF) !=
                (picture.pixel(x / kRatio, y / kRatio) & 0xFFFFFF))
                ++diff;
    return diff;
}

// The kRatio x kRatio squares of `area` (device pixels) that are not one colour: none in a
// picture doubled from 1x, many in text drawn at the device resolution.
int MixedSquares(const QImage& image, const QRect& area) {
    int mixed = 0;
    for (int y = area.top(); y + kRatio <= area.bottom() + 1; y += kRatio)
        for (int x = area.left(); x + kRatio <= area.right() + 1; x += kRatio) {
            const QRgb first = image.pixel(x, y);
            bool one = true;
            for (int v = 0; v < kRatio && one; ++v)
                for (int u = 0; u < kRatio && one; ++u)
                    one = image.pixel(x + u, y + v) == first;
            mixed += one ? 0 : 1;
        }
    return mixed;
}

TEST(SurfaceRatioTest, QtRatiosBecomeWholeRatiosRoundedUpFromOneToThree) {
    const struct {
        double qt;
        int surface;
    } cases[] = {{0.5, 1}, {1.0, 1}, {1.25, 2}, {1.5, 2}, {2.0, 2}, {2.5, 3}, {3.0, 3}, {4.0, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(SurfaceRatio(c.qt), c.surface) << c.qt;
}

TEST_F(HiDpiTest, SkinBitmapIsCopiedAsExactSquaresAndTheWindowStaysLogical) {
    Canvas w;
    CBitmap skin;
    ASSERT_TRUE(skin.LoadBitmap(IDB_MAIN));
    w.paint = [&](CDC& dc) {
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* old = mem.SelectObject(&skin);
        dc.BitBlt(0, 0, 362, 186, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    };
    ASSERT_TRUE(
        w.Create(nullptr, "w", WS_POPUP | WS_VISIBLE, CRect(200, 200, 562, 386), nullptr, 0));
    EXPECT_EQ(w.GetDeviceRatio(), kRatio);
    CRect client, window;
    w.GetClientRect(&client);
    w.GetWindowRect(&window);
    EXPECT_EQ(client, CRect(0, 0, 362, 186));
    EXPECT_EQ(window.TopLeft(), CPoint(200, 200));
    const QImage shot = Shot(w);
    ASSERT_EQ(shot.size(), QSize(362 * kRatio, 186 * kRatio));
    EXPECT_EQ(DiffFromDoubled(shot, QPoint(0, 0), skin.GetSafeHandle()->image), 0);
    // A DC reads logical pixels.
    CClientDC dc(&w);
    const QRgb px = skin.GetSafeHandle()->image.pixel(100, 50);
    EXPECT_EQ(dc.GetPixel(100, 50), RGB(qRed(px), qGreen(px), qBlue(px)));
}

TEST_F(HiDpiTest, MaskedImageKeepsTheBackgroundOnTransparentPixelsSquareBySquare) {
    constexpr COLORREF kKey = RGB(179, 179, 179), kInk = RGB(200, 30, 40), kBack = RGB(0, 90, 0);
    // A 4 x 2 image whose corners are the transparent grey, as the title-strip buttons'.
    HBITMAP image = CreateBitmap(4, 2, 1, 32);
    {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        HBITMAP old = mem.SelectObject(image);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                mem.SetPixel(x, y, (x == 0 || x == 3) && y == 1 ? kKey : kInk);
        mem.SelectObject(old);
    }
    HBITMAP mask = BuildMask(image, 4, 2, kKey);
    ASSERT_NE(mask, nullptr);
    Canvas w;
    w.paint = [&](CDC& dc) {
        dc.FillSolidRect(0, 0, 20, 10, kBack);
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        dc.SetBkColor(RGB(255, 255, 255));
        dc.SetTextColor(RGB(0, 0, 0));
        HBITMAP old = mem.SelectObject(mask);
        dc.BitBlt(3, 2, 4, 2, &mem, 0, 0, SRCAND);
        mem.SelectObject(image);
        dc.BitBlt(3, 2, 4, 2, &mem, 0, 0, SRCPAINT);
        mem.SelectObject(old);
    };
    ASSERT_TRUE(w.Create(nullptr, "w", WS_POPUP | WS_VISIBLE, CRect(0, 0, 20, 10), nullptr, 0));
    const QImage shot = Shot(w);
    const auto at = [&](int lx, int ly, int dx, int dy) {
        return shot.pixel(lx * kRatio + dx, ly * kRatio + dy) & 0xFFFFFF;
    };
    for (int dy = 0; dy < kRatio; ++dy)
        for (int dx = 0; dx < kRatio; ++dx) {
            EXPECT_EQ(at(3, 3, dx, dy), 0x005A00u) << "transparent corner shows the background";
            EXPECT_EQ(at(6, 3, dx, dy), 0x005A00u);
            EXPECT_EQ(at(4, 3, dx, dy), 0xC81E28u) << "ink";
            EXPECT_EQ(at(3, 2, dx, dy), 0xC81E28u);
            EXPECT_EQ(at(2, 2, dx, dy), 0x005A00u) << "outside the image";
        }
    ::DeleteObject(mask);
    ::DeleteObject(image);
}

TEST_F(HiDpiTest, DibBarsAreSquaresAndCompatibleBitmapsKeepTheRatio) {
    // A 3 x 2 bottom-up DIB: bottom row red, green, blue; top row white, black, grey.
    const uint8_t bits[2][12] = {{0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0},
                                 {255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0}};
    BITMAPINFO info{};
    info.bmiHeader = {40, 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    Canvas w;
    BITMAP bm{};
    w.paint = [&](CDC& dc) {
        dc.StretchDIBits(1, 1, 3, 2, 0, 0, 3, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
        CBitmap compatible;
        ASSERT_TRUE(compatible.CreateCompatibleBitmap(&dc, 7, 5));
        compatible.GetBitmap(&bm);
        EXPECT_EQ(compatible.GetSafeHandle()->image.width(), 7 * kRatio);
    };
    ASSERT_TRUE(w.Create(nullptr, "w", WS_POPUP | WS_VISIBLE, CRect(0, 0, 8, 6), nullptr, 0));
    const QImage shot = Shot(w);
    EXPECT_EQ(bm.bmWidth, 7) << "sizes are logical";
    EXPECT_EQ(bm.bmHeight, 5);
    const uint32_t expect[2][3] = {{0xFFFFFF, 0x000000, 0x808080}, {0xFF0000, 0x00FF00, 0x0000FF}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            for (int d = 0; d < kRatio * kRatio; ++d)
                EXPECT_EQ(shot.pixel((1 + c) * kRatio + d % kRatio, (1 + r) * kRatio + d / kRatio) &
                              0xFFFFFF,
                          expect[r][c])
                    << r << "," << c;
}

TEST_F(HiDpiTest, TextIsDrawnAtTheDeviceResolutionNotDoubled) {
    const std::string text = "Melodeck 03:25 播放列表";
    const CRect box(2, 2, 200, 16);
    const auto draw = [&](CDC& dc) {
        dc.FillSolidRect(0, 0, 202, 18, RGB(0, 0, 0));
        dc.SetTextColor(RGB(100, 100, 255));
        dc.SetBkMode(TRANSPARENT);
        CRect rc = box;
        dc.DrawText(text, &rc, DT_SINGLELINE | DT_NOPREFIX);
    };
    Canvas w;
    w.paint = draw;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_POPUP | WS_VISIBLE, CRect(0, 0, 202, 18), nullptr, 0));
    const QImage sharp = Shot(w);
    // The same text at 1x (a plain bitmap), doubled.
    HBITMAP one = CreateBitmap(202, 18, 1, 32);
    {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        HBITMAP old = mem.SelectObject(one);
        draw(mem);
        mem.SelectObject(old);
    }
    const QImage doubled =
        one->image.scaled(202 * kRatio, 18 * kRatio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ::DeleteObject(one);
    const QRect area(box.left * kRatio, box.top * kRatio, box.Width() * kRatio,
                     box.Height() * kRatio);
    EXPECT_EQ(MixedSquares(doubled, area), 0);
    EXPECT_GT(MixedSquares(sharp, area), 50) << "glyph edges fall inside the 2 x 2 squares";
    // The text is there at all: some pixels carry the text colour's blue.
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            inked += qBlue(sharp.pixel(x, y)) > 128 ? 1 : 0;
    EXPECT_GT(inked, 100);
}

TEST_F(HiDpiTest, ChildStartsFromItsParentsPixelsAtTheSameRatio) {
    Canvas parent;
    parent.paint = [](CDC& dc) {
        dc.FillSolidRect(0, 0, 40, 20, RGB(10, 20, 30));
        dc.FillSolidRect(11, 11, 1, 1, RGB(250, 0, 0));
    };
    ASSERT_TRUE(
        parent.Create(nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 20), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(
        child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 18), &parent, 5));
    const QImage shot = Shot(parent);
    for (int d = 0; d < kRatio * kRatio; ++d) {
        EXPECT_EQ(shot.pixel(11 * kRatio + d % kRatio, 11 * kRatio + d / kRatio) & 0xFFFFFF,
                  0xFA0000u);
        EXPECT_EQ(shot.pixel(12 * kRatio + d % kRatio, 11 * kRatio + d / kRatio) & 0xFFFFFF,
                  0x0A141Eu);
    }
    CClientDC dc(&child);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(250, 0, 0))
        << "the child's logical (1, 1) is the parent's (11, 11)";
}

} // namespace
