// Pixel tests of the drawing context: masks, raster operations, DIBs, text.
#include "GuiTest.h"

#include "platform/ui/Dc.h"
#include "platform/ui/Dialog.h"
#include "res/ResourceIds.h"
#include "skin/SkinMask.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The bitmap tests share one order of steps: select the bitmap into a memory DC, draw, put the old
// bitmap back, and only then read it through Pixels or delete it. A bitmap may sit in just one DC
// at a time, so leaving out the middle step would make the later ones fail.
class DcTest : public ::testing::Test {
  protected:
    // Qt's font classes need an application object before they are used, so this runs ahead of the
    // test body.
    void SetUp() override { testsupport::GuiApp(); }
};

// A w x h colour bitmap filled from a row-major table of colours.
HBITMAP MakeBitmap(int w, int h, const std::vector<COLORREF>& px) {
    // The table is indexed without a check, so px must hold at least w * h colours; pixel (x, y)
    // comes from px[y * w + x]. The caller owns the bitmap and deletes it.
    HBITMAP b = CreateBitmap(w, h, 1, 32);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP old = dc.SelectObject(b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dc.SetPixel(x, y, px[static_cast<size_t>(y * w + x)]);
    // Without this the returned bitmap would still belong to this DC, and the tests could neither
    // select it into their own DC nor delete it.
    dc.SelectObject(old);
    return b;
}

// Reads a bitmap back as a row-major table, the same order MakeBitmap takes, so the two can be
// compared by index. The bitmap must not be selected anywhere when this is called. One-bit bitmaps
// come back as pure black and white.
std::vector<COLORREF> Pixels(HBITMAP b) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP old = dc.SelectObject(b);
    std::vector<COLORREF> out;
    for (int y = 0; y < b->image.height(); ++y)
        for (int x = 0; x < b->image.width(); ++x)
            out.push_back(dc.GetPixel(x, y));
    dc.SelectObject(old);
    return out;
}

// The transparency mask as the skin controls build it.
HBITMAP Mask(HBITMAP image, COLORREF transparent) {
    // The call has a side effect on its input: the pixels of the transparent colour in the image
    // are turned black. Tests therefore compare against their own source table and not against the
    // image.
    return BuildMask(image, image->image.width(), image->image.height(), transparent);
}

// The grey has equal channels, while A, B and C have three different ones, so a swap of red and
// blue would show in them. C is almost black but not quite, which tells a kept dark pixel from one
// that was blacked out.
constexpr COLORREF K = RGB(179, 179, 179); // transparent
constexpr COLORREF A = RGB(200, 30, 40);
constexpr COLORREF B = RGB(10, 220, 90);
constexpr COLORREF C = RGB(1, 2, 3);

TEST_F(DcTest, MaskHasOneBitsExactlyOnTheTransparentColourAndBlacksThemOut) {
    // The last pixel is one step of blue away from K. It has to stay opaque and keep its colour,
    // which proves that the match is exact and has no tolerance.
    const std::vector<COLORREF> src = {K, A, B, K, //
                                       A, K, C, B, //
                                       K, K, A, RGB(179, 179, 180)};
    HBITMAP image = MakeBitmap(4, 3, src);
    HBITMAP mask = Mask(image, K);
    BITMAP bm;
    // GetObject reports the number of bytes it filled in, so anything but the full structure size
    // means bm cannot be relied on below.
    ASSERT_EQ(GetObject(mask, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    const auto maskPx = Pixels(mask);
    const auto imagePx = Pixels(image);
    for (size_t i = 0; i < src.size(); ++i) {
        const bool transparent = src[i] == K;
        EXPECT_EQ(maskPx[i], transparent ? RGB(255, 255, 255) : RGB(0, 0, 0)) << "pixel " << i;
        EXPECT_EQ(imagePx[i], transparent ? RGB(0, 0, 0) : src[i]) << "pixel " << i;
    }
    DeleteObject(image);
    DeleteObject(mask);
}

TEST_F(DcTest, AndThenPaintKeepsTheBackgroundWhereTheImageIsTransparent) {
    const std::vector<COLORREF> src = {K, A, B, K, A, K, C, B, K, K, A, B};
    const std::vector<COLORREF> back = {RGB(5, 6, 7),     RGB(50, 60, 70),  RGB(90, 9, 9),
                                        RGB(255, 255, 0), RGB(0, 0, 255),   RGB(33, 44, 55),
                                        RGB(8, 8, 8),     RGB(100, 0, 100), RGB(250, 250, 250),
                                        RGB(1, 1, 1),     RGB(0, 128, 0),   RGB(77, 77, 77)};
    HBITMAP image = MakeBitmap(4, 3, src);
    HBITMAP mask = Mask(image, K);
    HBITMAP target = MakeBitmap(4, 3, back);
    CDC dst, msk, img;
    dst.CreateCompatibleDC(nullptr);
    msk.CreateCompatibleDC(nullptr);
    img.CreateCompatibleDC(nullptr);
    HBITMAP o1 = dst.SelectObject(target);
    HBITMAP o2 = msk.SelectObject(mask);
    HBITMAP o3 = img.SelectObject(image);
    // These two colours are what the mask's bits become on the target. White under SRCAND keeps
    // the background and black clears it; SRCPAINT then ORs the image in, which is black where it
    // is transparent. Pixel 0: (5,6,7) AND white OR black stays (5,6,7). Pixel 1: (50,60,70) AND
    // black is 0, and OR A gives (200,30,40).
    dst.SetBkColor(RGB(255, 255, 255));
    dst.SetTextColor(RGB(0, 0, 0));
    ASSERT_TRUE(dst.BitBlt(0, 0, 4, 3, &msk, 0, 0, SRCAND));
    ASSERT_TRUE(dst.BitBlt(0, 0, 4, 3, &img, 0, 0, SRCPAINT));
    // The target must leave its DC before Pixels can select it, and the other two before they are
    // deleted.
    dst.SelectObject(o1), msk.SelectObject(o2), img.SelectObject(o3);
    const auto out = Pixels(target);
    for (size_t i = 0; i < src.size(); ++i)
        EXPECT_EQ(out[i], src[i] == K ? back[i] : src[i]) << "pixel " << i;
    DeleteObject(image), DeleteObject(mask), DeleteObject(target);
}

TEST_F(DcTest, MonochromeToColourUsesTheTargetTextAndBackgroundColours) {
    // No bits are passed, and the check at x = 0 counts on the new bitmap starting with zero bits
    // there.
    HBITMAP mono = CreateBitmap(2, 1, 1, 1);
    HBITMAP colour = MakeBitmap(2, 1, {A, A});
    CDC m, c;
    m.CreateCompatibleDC(nullptr);
    c.CreateCompatibleDC(nullptr);
    HBITMAP om = m.SelectObject(mono);
    HBITMAP oc = c.SelectObject(colour);
    m.SetPixel(1, 0, RGB(255, 255, 255)); // bit 1 at x = 1
    // The colours are set on the target DC, not on the monochrome source, because the conversion
    // reads them from the destination. Neither is black or white, so a plain copy of the bits
    // could not pass.
    c.SetTextColor(B);
    c.SetBkColor(C);
    c.BitBlt(0, 0, 2, 1, &m, 0, 0, SRCCOPY);
    EXPECT_EQ(c.GetPixel(0, 0), B); // 0 bit -> text colour
    EXPECT_EQ(c.GetPixel(1, 0), C); // 1 bit -> background colour
    m.SelectObject(om), c.SelectObject(oc);
    DeleteObject(mono), DeleteObject(colour);
}

TEST_F(DcTest, MonochromeBitmapsTakeTheirRowsFromBits) {
    // Rows are padded to 16 bits, so ten pixels take two bytes, and the highest bit is the
    // leftmost pixel. 0xA0 is 1010 0000, giving x = 0 and 2; 0x40 is 0100 0000 in the second byte,
    // giving x = 8 + 1 = 9.
    const uint8_t bits[] = {0xA0, 0x40, 0x00, 0x00}; // row 0: x = 0, 2 and 9; row 1: none
    HBITMAP mono = CreateBitmap(10, 2, 1, 1, bits);
    ASSERT_NE(mono, nullptr);
    const auto px = Pixels(mono);
    const COLORREF W = RGB(255, 255, 255), Z = RGB(0, 0, 0);
    EXPECT_EQ(px, (std::vector<COLORREF>{W, Z, W, Z, Z, Z, Z, Z, Z, W, //
                                         Z, Z, Z, Z, Z, Z, Z, Z, Z, Z}));
    DeleteObject(mono);
    // A zero width and a plane count of two are both refused with a null handle.
    EXPECT_EQ(CreateBitmap(0, 5, 1, 1), nullptr);
    EXPECT_EQ(CreateBitmap(5, 5, 2, 1), nullptr);
}

TEST_F(DcTest, BlitsAreClippedToBothBitmaps) {
    HBITMAP src = MakeBitmap(2, 2, {A, B, C, K});
    HBITMAP dst = MakeBitmap(3, 3, std::vector<COLORREF>(9, RGB(9, 9, 9)));
    CDC s, d;
    s.CreateCompatibleDC(nullptr);
    d.CreateCompatibleDC(nullptr);
    HBITMAP os = s.SelectObject(src), od = d.SelectObject(dst);
    // Source (sx, sy) goes to (2 + sx, sy - 1). Column 1 would land at x = 3, row 0 at y = -1, and
    // row 2 does not exist in the source, so (2,1) keeps its old colour. A partly clipped blit
    // still reports success.
    EXPECT_TRUE(d.BitBlt(2, -1, 5, 5, &s, 0, 0, SRCCOPY)); // only source (0,1) lands at (2,0)
    EXPECT_EQ(d.GetPixel(2, 0), C);
    EXPECT_EQ(d.GetPixel(1, 0), RGB(9, 9, 9));
    EXPECT_EQ(d.GetPixel(2, 1), RGB(9, 9, 9));
    EXPECT_EQ(d.GetPixel(3, 0), CLR_INVALID);
    s.SelectObject(os), d.SelectObject(od);
    DeleteObject(src), DeleteObject(dst);
}

TEST_F(DcTest, ABitmapSelectedIntoADcCannotBeDeletedOrSelectedElsewhere) {
    HBITMAP b = CreateBitmap(2, 2, 1, 32);
    CDC one, two;
    one.CreateCompatibleDC(nullptr);
    two.CreateCompatibleDC(nullptr);
    HBITMAP old = one.SelectObject(b);
    // The refused call returns null and leaves the bitmap with the first DC, which is why putting
    // back the old one there is enough to make the deletion succeed.
    EXPECT_EQ(two.SelectObject(b), nullptr);
    EXPECT_FALSE(DeleteObject(b));
    one.SelectObject(old);
    EXPECT_TRUE(DeleteObject(b));
}

TEST_F(DcTest, DrawingIntoALoadedBitmapResourceLeavesTheNextLoadAsTheFile) {
    HBITMAP first = LoadBitmapResource(IDB_MAIN);
    ASSERT_NE(first, nullptr);
    const std::vector<COLORREF> file = Pixels(first);
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HBITMAP old = dc.SelectObject(first);
        dc.FillSolidRect(0, 0, first->image.width(), first->image.height(), C);
        dc.SelectObject(old);
    }
    // Proves that the fill really changed the pixels; otherwise the comparison with the second
    // load would show nothing. The first bitmap is kept alive during that load, so pixels shared
    // between the two would be noticed.
    EXPECT_NE(Pixels(first), file);
    HBITMAP second = LoadBitmapResource(IDB_MAIN);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Pixels(second), file);
    DeleteObject(first);
    DeleteObject(second);
}

// A bottom-up DIB of w x h with every row filled with one colour (blue, green, red bytes).
std::vector<uint8_t> Dib(int w, const std::vector<COLORREF>& rowColours) {
    // DIB rows are padded to a multiple of four bytes. Three pixels take 9 bytes, and (9 + 3) / 4
    // * 4 = 12; thirteen take 39, which becomes 40.
    const size_t stride = ((static_cast<size_t>(w) * 3 + 3) / 4) * 4;
    // Header and pixels share one buffer, with the pixels starting right after the header at byte
    // 40, the offset the tests use as well. Zero filling also sets the header fields not assigned
    // below, among them biCompression, where 0 means uncompressed, and the row padding.
    std::vector<uint8_t> bits(sizeof(BITMAPINFOHEADER) + stride * rowColours.size(), 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(bits.data());
    h->biSize = 40;
    h->biWidth = w;
    h->biHeight = static_cast<int32_t>(rowColours.size());
    h->biPlanes = 1;
    h->biBitCount = 24;
    for (size_t r = 0; r < rowColours.size(); ++r)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bits.data() + 40 + r * stride + static_cast<size_t>(x) * 3;
            p[0] = static_cast<uint8_t>(GetBValue(rowColours[r]));
            p[1] = static_cast<uint8_t>(GetGValue(rowColours[r]));
            p[2] = static_cast<uint8_t>(GetRValue(rowColours[r]));
        }
    return bits;
}

TEST_F(DcTest, StretchDibitsPutsRowZeroOfABottomUpDibAtTheBottom) {
    struct Case {
        const char* name;
        int dstW, dstH;
        bool topDown;
        std::vector<COLORREF> expectRows; // target rows from the top
    };
    // Memory row 0 is A. Read bottom-up it ends at the bottom, so the target shows C, B, A from
    // the top; at twice the size each of these rows appears two times.
    const Case cases[] = {
        {"same size", 3, 3, false, {C, B, A}},
        {"stretched twice", 6, 6, false, {C, C, B, B, A, A}},
        {"top-down", 3, 3, true, {A, B, C}},
    };
    for (const Case& c : cases) {
        auto dib = Dib(3, {A, B, C}); // memory rows 0, 1, 2
        auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
        // A negative height declares the very same bytes as top-down, so memory row 0 moves to the
        // top. The buffer is built afresh for each case, so this does not carry over.
        if (c.topDown)
            info->bmiHeader.biHeight = -3;
        HBITMAP target = CreateBitmap(c.dstW, c.dstH, 1, 32);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HBITMAP old = dc.SelectObject(target);
        dc.SetStretchBltMode(COLORONCOLOR);
        // The result counts source rows, not target rows, so it is 3 even when the target is 6
        // high.
        EXPECT_EQ(dc.StretchDIBits(0, 0, c.dstW, c.dstH, 0, 0, 3, 3, dib.data() + 40, info,
                                   DIB_RGB_COLORS, SRCCOPY),
                  3)
            << c.name;
        for (int y = 0; y < c.dstH; ++y)
            for (int x = 0; x < c.dstW; ++x)
                EXPECT_EQ(dc.GetPixel(x, y), c.expectRows[static_cast<size_t>(y)])
                    << c.name << " at " << x << "," << y;
        dc.SelectObject(old);
        DeleteObject(target);
    }
}

TEST_F(DcTest, StretchDibitsClipsAtTheTargetEdges) {
    auto dib = Dib(3, {A}); // one row; columns made A, B, C below
    const COLORREF cols[] = {A, B, C};
    // Dib gives a row a single colour, so its bytes are overwritten per column here. With one row
    // there is no stride to add to the offset.
    for (int x = 0; x < 3; ++x) {
        uint8_t* p = dib.data() + 40 + x * 3;
        p[0] = static_cast<uint8_t>(GetBValue(cols[x]));
        p[1] = static_cast<uint8_t>(GetGValue(cols[x]));
        p[2] = static_cast<uint8_t>(GetRValue(cols[x]));
    }
    auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
    // Shifted by -1, A falls off the left edge, B and C land at x = 0 and 1, and x = 2 keeps K.
    // Shifted by +1, x = 0 keeps K, A and B follow, and C falls off the right edge.
    for (int xDst : {-1, 1}) {
        HBITMAP target = MakeBitmap(3, 1, {K, K, K});
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HBITMAP old = dc.SelectObject(target);
        dc.StretchDIBits(xDst, 0, 3, 1, 0, 0, 3, 1, dib.data() + 40, info, DIB_RGB_COLORS, SRCCOPY);
        dc.SelectObject(old);
        const auto px = Pixels(target);
        if (xDst < 0)
            EXPECT_EQ(px, (std::vector<COLORREF>{B, C, K}));
        else
            EXPECT_EQ(px, (std::vector<COLORREF>{K, A, B}));
        DeleteObject(target);
    }
}

// Rows of any width and source offset arrive pixel for pixel, whatever the colour of each.
TEST_F(DcTest, StretchDibitsCopiesEveryPixelOfWideRows) {
    const int w = 13, h = 2;
    auto dib = Dib(w, {K, K});
    // The 39 bytes of a row are padded to 40, so a copy that ignored the padding would read the
    // second row one byte off.
    const size_t stride = ((size_t{w} * 3 + 3) / 4) * 4;
    // Neighbouring pixels differ in all three channels, so a shift by a pixel or a byte is
    // visible. For x = 12, r = 1: red 545 & 0xFF = 33, green 865 & 0xFF = 97, blue 255 - 228 - 1 =
    // 26.
    auto colourAt = [](int x, int r) {
        return RGB((x * 37 + r * 101) & 0xFF, (x * 71 + 13) & 0xFF, (255 - x * 19 - r) & 0xFF);
    };
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = dib.data() + 40 + static_cast<size_t>(r) * stride + size_t(x) * 3;
            const COLORREF c = colourAt(x, r);
            p[0] = static_cast<uint8_t>(GetBValue(c));
            p[1] = static_cast<uint8_t>(GetGValue(c));
            p[2] = static_cast<uint8_t>(GetRValue(c));
        }
    auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
    for (int xSrc : {0, 1, 2, 3})
        for (int width : {1, 4, 5, 8, 9, 11}) {
            // Skips a source range that runs past the row, which here is just 3 + 11 = 14 against
            // a width of 13.
            if (xSrc + width > w)
                continue;
            // The two extra columns leave room for drawing at x = 1 and for an untouched column
            // after the widest run, 11 pixels, so that writing too far can be seen.
            HBITMAP target = CreateBitmap(w + 2, h, 1, 32);
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            HBITMAP old = dc.SelectObject(target);
            dc.StretchDIBits(1, 0, width, h, xSrc, 0, width, h, dib.data() + 40, info,
                             DIB_RGB_COLORS, SRCCOPY);
            // The DIB is bottom-up, so target row y shows memory row h - 1 - y: the top row comes
            // from memory row 1.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(dc.GetPixel(1 + x, y), colourAt(xSrc + x, h - 1 - y))
                        << "from " << xSrc << ", " << width << " wide, at " << x << "," << y;
            EXPECT_EQ(dc.GetPixel(1 + width, 0), RGB(0, 0, 0)) << "drawn past the row's end";
            dc.SelectObject(old);
            DeleteObject(target);
        }
}

// A refused call returns 0 rows and must leave the target as it was, which is the black a new
// bitmap starts with.
TEST_F(DcTest, StretchDibitsRefusesWhatItCannotDraw) {
    auto dib = Dib(3, {A, B, C});
    auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
    info->bmiHeader.biBitCount = 8;
    HBITMAP target = CreateBitmap(3, 3, 1, 32);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP old = dc.SelectObject(target);
    EXPECT_EQ(
        dc.StretchDIBits(0, 0, 3, 3, 0, 0, 3, 3, dib.data() + 40, info, DIB_RGB_COLORS, SRCCOPY),
        0);
    EXPECT_EQ(dc.StretchDIBits(0, 0, 3, 3, 0, 0, 3, 3, nullptr, info, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 0));
    dc.SelectObject(old);
    DeleteObject(target);
}

TEST_F(DcTest, FocusRectangleDrawnTwiceRestoresThePixels) {
    HBITMAP b = MakeBitmap(5, 4, std::vector<COLORREF>(20, A));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP old = dc.SelectObject(b);
    CRect rc(0, 0, 5, 4);
    // The frame is drawn by inverting, so A = (200,30,40) becomes (55,225,215), and a second call
    // with the same rectangle inverts it back. Erasing it therefore needs the identical rectangle
    // and unchanged pixels underneath.
    dc.DrawFocusRect(&rc);
    EXPECT_NE(dc.GetPixel(0, 0), A); // frame pixels inverted
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(55, 225, 215));
    EXPECT_EQ(dc.GetPixel(2, 1), A); // inside untouched
    dc.DrawFocusRect(&rc);
    dc.SelectObject(old);
    EXPECT_EQ(Pixels(b), std::vector<COLORREF>(20, A));
    DeleteObject(b);
}

TEST_F(DcTest, LineStopsBeforeItsEndAndFillSolidRectSetsTheBackgroundColour) {
    HBITMAP b = MakeBitmap(6, 2, std::vector<COLORREF>(12, A));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP old = dc.SelectObject(b);
    // The end point is excluded: from x = 1 to x = 4 the pixels 1, 2 and 3 are drawn. No pen was
    // selected, so the line is black.
    dc.MoveTo(1, 0);
    dc.LineTo(4, 0);
    EXPECT_EQ(dc.GetPixel(0, 0), A);
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(3, 0), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(4, 0), A);
    // The fill covers x = 0 and 1 of row 1. It also leaves its colour behind as the DC's
    // background colour, so code that draws opaque text afterwards has to set its own again.
    dc.FillSolidRect(0, 1, 2, 1, B);
    EXPECT_EQ(dc.GetPixel(1, 1), B);
    EXPECT_EQ(dc.GetPixel(2, 1), A);
    EXPECT_EQ(dc.GetBkColor(), B);
    dc.SelectObject(old);
    DeleteObject(b);
}

// ---- text --------------------------------------------------------------------------------

struct Ink {
    // The starting values are inside out, so the first inked pixel sets all four edges. If nothing
    // is drawn, right stays below left, which is how a caller can tell. The edges are inclusive
    // pixel positions.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool operator==(const Ink& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// Draws text in black on white and returns the bounding box of the non-white pixels.
Ink DrawAndMeasure(const std::string& text, CRect rc, UINT fmt, QImage* picture = nullptr) {
    // Ink is looked for on this 200 x 60 canvas alone, so rectangles passed in should lie within
    // it. The rectangle is a copy, and the caller's own is not changed by DrawText.
    HBITMAP b = CreateBitmap(200, 60, 1, 32);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP old = dc.SelectObject(b);
    dc.FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(text, &rc, fmt);
    Ink ink;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (dc.GetPixel(x, y) != RGB(255, 255, 255)) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            }
    // A deep copy is needed because the bitmap that owns the pixels is deleted just below.
    if (picture)
        *picture = b->image.copy();
    dc.SelectObject(old);
    DeleteObject(b);
    return ink;
}

TEST_F(DcTest, DrawTextCentresVerticallyAndAlignsRight) {
    CDC probe;
    probe.CreateCompatibleDC(nullptr);
    // The probe has no font selected, just like the DC in DrawAndMeasure, so both use the default
    // font and the measured extent applies to the drawn text.
    const CSize ext = probe.GetTextExtent("Melodeck");
    const CRect rc(10, 5, 190, 55);
    const Ink top = DrawAndMeasure("Melodeck", rc, DT_SINGLELINE);
    // With nothing drawn, the comparisons below would run on the starting values of Ink and say
    // nothing about alignment.
    ASSERT_GE(top.right, top.left) << "nothing drawn";
    const Ink centred = DrawAndMeasure("Melodeck", rc, DT_SINGLELINE | DT_VCENTER);
    // Ink is smaller than the text box, so positions are checked as shifts from the top-left
    // drawing. The rectangle is 50 high: a text 16 high would move down by (50 - 16) / 2 = 17.
    const int dy = (rc.Height() - ext.cy) / 2;
    EXPECT_EQ(centred.top, top.top + dy);
    EXPECT_EQ(centred.bottom, top.bottom + dy);
    const Ink right = DrawAndMeasure("Melodeck", rc, DT_SINGLELINE | DT_RIGHT);
    const int dx = rc.Width() - ext.cx;
    EXPECT_EQ(right.left, top.left + dx);
    EXPECT_EQ(right.right, top.right + dx);
    EXPECT_LT(right.right, rc.right);
    const Ink centre = DrawAndMeasure("Melodeck", rc, DT_SINGLELINE | DT_CENTER);
    EXPECT_EQ(centre.left, top.left + (rc.Width() - ext.cx) / 2);
}

TEST_F(DcTest, DrawTextCutsALongLineWithAnEllipsis) {
    const std::string text = "A long track title that cannot fit";
    const CRect rc(0, 0, 90, 20);
    CDC probe;
    probe.CreateCompatibleDC(nullptr);
    // The longest beginning that fits together with "...".
    std::string expected;
    // Runs from the whole text downwards, so the first candidate that fits is the longest one. It
    // stays empty if not even one letter and the dots fit, which the assertion below catches.
    for (size_t n = text.size(); n > 0; --n) {
        std::string candidate = text.substr(0, n) + "...";
        if (probe.GetTextExtent(candidate).cx <= rc.Width()) {
            expected = candidate;
            break;
        }
    }
    ASSERT_FALSE(expected.empty());
    QImage cut, manual;
    const Ink a = DrawAndMeasure(text, rc, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS, &cut);
    DrawAndMeasure(expected, rc, DT_SINGLELINE | DT_VCENTER, &manual);
    EXPECT_LT(a.right, rc.right);
    // Comparing the pictures checks the cut position, the dots and the placement together, where
    // equal ink bounds could hide a different letter.
    EXPECT_EQ(cut, manual);
    // A text that fits is left alone.
    QImage fits, plain;
    DrawAndMeasure("Short", rc, DT_SINGLELINE | DT_WORD_ELLIPSIS, &fits);
    DrawAndMeasure("Short", rc, DT_SINGLELINE, &plain);
    EXPECT_EQ(fits, plain);
}

TEST_F(DcTest, CalcRectMeasuresWordsAndLines) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const CSize play = dc.GetTextExtent("PLAY");
    // A zero-width rectangle widens to the longest word (a caption on a button's edge).
    CRect rc(30, 4, 30, 20);
    dc.DrawText("PLAY", &rc, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    EXPECT_EQ(rc, CRect(30, 4, 30 + play.cx, 4 + play.cy));
    CRect two(0, 0, 0, 0);
    // With no width to fill, the text breaks at the space into two lines: the width is that of the
    // longer word and the height is two line heights. The height of "PLAY" serves as line height
    // because the font is the same.
    dc.DrawText("OK LONGER", &two, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(two.Width(), dc.GetTextExtent("LONGER").cx);
    EXPECT_EQ(two.Height(), 2 * play.cy);
    // '&' marks a mnemonic and is not drawn; DT_NOPREFIX keeps it.
    CRect a(0, 0, 200, 20), b(0, 0, 200, 20);
    dc.DrawText("&Play", &a, DT_SINGLELINE | DT_CALCRECT);
    dc.DrawText("&Play", &b, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    EXPECT_EQ(a.Width(), dc.GetTextExtent("Play").cx);
    EXPECT_EQ(b.Width(), dc.GetTextExtent("&Play").cx);
}

TEST_F(DcTest, OpaqueTextFillsItsBoxWithTheBackgroundColour) {
    HBITMAP b = CreateBitmap(100, 30, 1, 32);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP old = dc.SelectObject(b);
    dc.FillSolidRect(0, 0, 100, 30, A);
    dc.SetBkMode(OPAQUE);
    // Has to come after FillSolidRect, which would replace it with the fill colour.
    dc.SetBkColor(B);
    dc.SetTextColor(C);
    CRect rc(0, 0, 100, 30);
    dc.DrawText("ii", &rc, DT_SINGLELINE);
    const CSize ext = dc.GetTextExtent("ii");
    // The rectangle is 100 wide, but the background covers just the measured extent of the text,
    // so these two points lie on either side of its right edge.
    EXPECT_EQ(dc.GetPixel(0, ext.cy - 1), B); // inside the text box: background colour
    EXPECT_EQ(dc.GetPixel(ext.cx + 1, 1), A); // beyond it: untouched
    dc.SelectObject(old);
    DeleteObject(b);
}

TEST_F(DcTest, FontsAreSubstitutedAndSizedAsAsked) {
    CFont song;
    // The size is in tenths of a point: 90 is 9 points, and at 96 dots per inch that is 9 * 96 /
    // 72 = 12 pixels.
    ASSERT_TRUE(song.CreatePointFont(90, "宋体"));
    EXPECT_EQ(song.GetQFont().pixelSize(), 12);
    EXPECT_TRUE(song.GetQFont().families().first().contains(QStringLiteral("UMing")) ||
                song.GetQFont().families().first().contains(QStringLiteral("CJK")));
    LOGFONT lf;
    // The structure is filled from an existing font first, so the fields not overwritten on the
    // next line hold valid values.
    ASSERT_TRUE(song.GetLogFont(&lf));
    lf.lfHeight = 34, lf.lfWidth = 16, lf.lfWeight = 400, lf.lfFaceName = "Impact";
    CFont impact;
    ASSERT_TRUE(impact.CreateFontIndirect(&lf));
    EXPECT_EQ(impact.GetQFont().families().first(), QStringLiteral("Bebas Neue"));
    // A positive height is the cell height.
    EXPECT_NEAR(QFontMetrics(impact.GetQFont()).height(), 34, 2);
    EXPECT_NEAR(QFontMetrics(impact.GetQFont()).averageCharWidth(), 16, 3);
}

// ---- dialog units ----------------------------------------------------------------------------

TEST_F(DcTest, DialogUnitsUseTheFontBaseUnits) {
    EXPECT_EQ(DialogBaseUnits("宋体", 9).cx, 6);
    EXPECT_EQ(DialogBaseUnits("宋体", 9).cy, 12);
    // MulDiv rounds halves away from zero: 61 * 12 / 8 = 91.5 gives 92, 287 * 6 / 4 = 430.5 gives
    // 431, and -1.5 gives -2. Division by zero returns -1. The factors 6/4 and 12/8 turn dialog
    // units into pixels with the base units checked above.
    struct {
        int a, b, c, expect;
    } muldiv[] = {
        {234, 6, 4, 351}, {61, 12, 8, 92}, {287, 6, 4, 431}, {-3, 1, 2, -2}, {5, 1, 0, -1}};
    for (const auto& m : muldiv)
        EXPECT_EQ(MulDiv(m.a, m.b, m.c), m.expect) << m.a << "*" << m.b << "/" << m.c;
}

} // namespace
