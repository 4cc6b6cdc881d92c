// Drawing objects: bitmaps, fonts and pens.
//
// Contract kept:
// - A bitmap is either colour (24 or 32 bits per pixel, held as 0xffRRGGBB) or monochrome
//   (1 bit per pixel: bit 1 is white, bit 0 black). GetBitmap reports the depth the bitmap
//   was made with (a loaded BMP keeps the depth of its file).
// - HBITMAP is a handle the caller owns: whoever loads or creates one releases it with
//   DeleteObject. CBitmap owns the handle it holds and releases it on destruction.
// - A bitmap can be selected into one DC at a time (see Dc.h).
// - Fonts are described by LOGFONT (height < 0: character height in pixels, > 0: cell
//   height, 0: 12 pixels; width 0: natural, else average character width in pixels;
//   weight 0 or 100..900). Faces the desktop lacks are substituted: "宋体" by a Song/Ming
//   CJK face (AR PL UMing, Noto Serif CJK, WenQuanYi), "Impact" by a condensed display
//   face (Bebas Neue), then the default face.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QFont>
#include <QImage>
#include <algorithm>
#include <string>

class CDC;

// ---- bitmaps -------------------------------------------------------------------------------
// Pixels are device pixels: an image whose device pixel ratio is r holds r x r pixels for
// each pixel the program draws at (see PixelScale); sizes reported to the program are the
// logical ones.
struct GdiBitmap {
    QImage image;       // Format_RGB32 (colour) or Format_Mono (monochrome)
    int bitsPixel = 24; // depth as created or loaded
    CDC* selectedIn = nullptr;
};
using HBITMAP = GdiBitmap*;

// Device pixels per logical pixel of a bitmap or window surface: 1, 2 or 3.
inline int PixelScale(const QImage& image) {
    return std::max(1, static_cast<int>(image.devicePixelRatio() + 0.5));
}

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// An embedded image, read in the format its name ends with. Left to guess the format, Qt's
// reader first loads every image plug-in installed to ask whether it reads the file:
// milliseconds spent before the first window is on screen, for formats Qt reads itself.
QImage ReadImageFile(const char* file);
// Loads bitmap resource `id` (the program's embedded BMP files); null when there is none.
HBITMAP LoadBitmapResource(UINT id);
// A bitmap of w x h: monochrome when bitsPixel is 1, else colour; all pixels 0 (black),
// or, for a monochrome bitmap, the rows of `bits` (each padded to 16 bits, most
// significant bit first).
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitsPixel, const void* bits = nullptr);
// Fills `out` for a bitmap handle; 0 when the handle is null (the "not a bitmap" case).
int GetObject(HBITMAP h, int size, BITMAP* out);
// Releases a bitmap; fails (returns FALSE) while it is selected into a DC.
BOOL DeleteObject(HBITMAP h);

class CBitmap {
  public:
    CBitmap() = default;
    ~CBitmap() { DeleteObject(); }
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    BOOL LoadBitmap(UINT id);
    BOOL CreateBitmap(int w, int h, UINT planes, UINT bitsPixel, const void* bits = nullptr);
    // Colour when `dc` draws on colour pixels (a window or a colour bitmap), monochrome when
    // `dc` is a memory DC still holding its initial 1 x 1 monochrome bitmap. A colour
    // bitmap has the pixel scale of what `dc` draws on, so text drawn into it stays sharp.
    BOOL CreateCompatibleBitmap(CDC* dc, int w, int h);
    BOOL Attach(HBITMAP h);
    HBITMAP Detach();
    BOOL DeleteObject();
    int GetBitmap(BITMAP* out) const { return ::GetObject(m_hObject, sizeof(BITMAP), out); }
    HBITMAP GetSafeHandle() const { return m_hObject; }
    operator HBITMAP() const { return m_hObject; }

  private:
    HBITMAP m_hObject = nullptr;
    friend class CDC;
};

// ---- fonts -------------------------------------------------------------------------------
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE NONANTIALIASED_QUALITY = 3;

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    std::string lfFaceName;
};

class CFont {
  public:
    CFont() = default;
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // Height in tenths of a point at 96 dots per inch (90 = 9 point = 12 pixels).
    BOOL CreatePointFont(int pointSize10, const std::string& face);
    BOOL DeleteObject();
    int GetLogFont(LOGFONT* out) const;
    bool IsValid() const { return m_valid; }
    // The Qt font that draws this LOGFONT, with the face substitution applied.
    const QFont& GetQFont() const {
        FitGlyphsToCell();
        return m_qfont;
    }
    // Where text drawn in a cell of the font's height puts its baseline, from the cell's
    // top: the ascent, or less where the face's glyphs would otherwise reach below the cell
    // (see FitGlyphsToCell). Every glyph of a line then fits in the cell.
    int GetCellAscent() const {
        FitGlyphsToCell();
        return m_cellAscent;
    }

  private:
    LOGFONT m_lf;
    mutable QFont m_qfont;
    bool m_valid = false;
    // Fitted on first use (it draws, so the application object must exist by then).
    mutable int m_cellAscent = 0;
    mutable bool m_fitted = false;
    void FitGlyphsToCell() const;
};

// Pixel height of `point` points at 96 dots per inch, rounded as the desktop does.
int PointsToPixels(int point);
// The families to try for a face name, best first.
QStringList SubstituteFaces(const std::string& face);
// The face used when a window has not been given one: the dialog font, 9-point "宋体".
const CFont& DefaultGuiFont();

// ---- pens --------------------------------------------------------------------------------
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

class CPen {
  public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour);
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_colour = 0;
};
