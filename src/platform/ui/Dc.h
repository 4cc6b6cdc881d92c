// The drawing context: BitBlt with raster operations, monochrome masks, DIB stretching,
// rectangles, lines and text over QImage.
//
// Contract kept:
// - A DC draws on the pixels of a window (CPaintDC, CClientDC, CWnd::GetDC) or of the bitmap
//   selected into it (a memory DC from CreateCompatibleDC, which starts with a 1 x 1
//   monochrome bitmap of its own). Coordinates are pixels from the top-left corner;
//   drawing outside the target is clipped.
// - BitBlt: SRCCOPY copies, SRCAND ANDs, SRCPAINT ORs, SRCINVERT XORs the source into the
//   target, per colour channel (colour target) or per bit (monochrome target). Between
//   depths the classic conversions apply:
//     colour -> monochrome: a pixel equal to the SOURCE DC's background colour becomes 1
//                           (white), every other pixel 0 (black);
//     monochrome -> colour: 1 bits become the TARGET DC's background colour, 0 bits its
//                           text colour.
//   So a mask built with the transparent colour as background has 1 bits exactly on the
//   transparent pixels, and ANDing it onto an image with text white / background black
//   blacks those pixels out; SRCAND of the mask then SRCPAINT of the image onto a target
//   whose colours are text black / background white keeps the target where the image is
//   transparent.
// - StretchDIBits takes a 24-bit DIB (bottom-up when biHeight > 0: row 0 of the pixel data
//   is the bottom row of the picture; rows padded to 4 bytes, bytes blue, green, red) and
//   copies or stretches it with nearest-pixel sampling (COLORONCOLOR).
// - FillSolidRect fills with a colour and leaves it as the background colour, as the
//   classic implementation does.
// - DrawFocusRect inverts a dotted frame, so drawing it twice restores the pixels.
// - LineTo draws with the current pen from the current position up to, not including, the
//   end point, which becomes the current position.
// - Coordinates are logical pixels. A window's pixels and the bitmaps made compatible with
//   them are held at the window's device pixel ratio (PixelScale): blits, fills, lines and
//   DIBs cover each logical pixel with a square of device pixels, copied by nearest
//   neighbour between bitmaps of different scales, while text is drawn at the device
//   resolution. GetPixel reads a logical pixel's top-left device pixel.
// - DrawText understands DT_SINGLELINE, DT_VCENTER, DT_BOTTOM, DT_CENTER, DT_RIGHT,
//   DT_WORDBREAK, DT_WORD_ELLIPSIS / DT_END_ELLIPSIS ("..." at the end of a cut line),
//   DT_CALCRECT (the rectangle becomes the text's bounding box at the same top-left
//   corner, as wide as the widest line or longest word, and nothing is drawn), DT_NOCLIP
//   and DT_NOPREFIX ('&' otherwise marks a mnemonic and "&&" is a literal '&'). The text
//   is UTF-8; the result is the height of the text.
// - Text is drawn in the text colour; with background mode OPAQUE each line's box is first
//   filled with the background colour, with TRANSPARENT nothing behind the glyphs changes.
#pragma once

#include "platform/ui/GdiObjects.h"
#include "platform/ui/WinTypes.h"

#include <QRect>
#include <string>

class CWnd;
class QPainter;

#pragma pack(push, 2)
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
constexpr uint32_t BI_RGB = 0;

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
};

class CDC {
  public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // The layer hands out CDC pointers as device-context handles.
    static CDC* FromHandle(CDC* h) { return h; }

    // A memory DC holding its own 1 x 1 monochrome bitmap; `dc` may be null.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Selecting null puts the DC's initial bitmap back. Returns the bitmap selected before
    // (null when that was the initial one, or on failure: a bitmap selected elsewhere).
    CBitmap* SelectObject(CBitmap* bitmap);
    HBITMAP SelectObject(HBITMAP bitmap);
    CFont* SelectObject(CFont* font);
    CPen* SelectObject(CPen* pen);
    CFont* GetCurrentFont() const { return m_font; }

    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    int SetStretchBltMode(int mode);

    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop);
    int StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc,
                      int hSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
    void FillSolidRect(const RECT* rc, COLORREF c);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
    void DrawFocusRect(const RECT* rc);
    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF c);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);

    int DrawText(const std::string& text, RECT* rc, UINT format);
    int DrawText(LPCSTR text, int count, RECT* rc, UINT format);
    BOOL TextOut(int x, int y, const std::string& text);
    CSize GetTextExtent(const std::string& text) const;
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;

    // The pixels this DC draws on (null for an empty DC). Monochrome targets are
    // QImage::Format_Mono, colour ones Format_RGB32.
    QImage* Target() const;
    bool IsMonochrome() const;

  protected:
    // A DC on a window's pixels (used by CPaintDC and CClientDC).
    void AttachWindow(CWnd* wnd);
    CWnd* m_pWnd = nullptr;
    mutable QImage* m_windowTarget = nullptr; // m_pWnd's surface, once looked up
    // The box around what this DC drew on a window's pixels (text and lines count as the
    // whole window): one rectangle goes to the screen, however many pieces were drawn.
    QRect m_touched;

  private:
    QImage* SurfaceOf(CWnd* wnd) const;
    void Touch(int x, int y, int w, int h);
    void TouchAll(const QImage& target);
    void BeginText(QPainter& p) const;

    HBITMAP m_hBitmap = nullptr; // selected bitmap (memory DCs)
    HBITMAP m_stockBitmap = nullptr;
    CBitmap* m_pBitmapObj = nullptr;
    bool m_memory = false;
    CFont* m_font = nullptr;
    CPen* m_pen = nullptr;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    int m_stretchMode = COLORONCOLOR;
    CPoint m_pos;
};

// The DC of a window's paint handler.
class CPaintDC : public CDC {
  public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
};

// A DC on a window's pixels outside its paint handler; what it draws is shown at once, and
// only that: the pixels it did not touch are not sent to the screen again.
class CClientDC : public CDC {
  public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;
};
