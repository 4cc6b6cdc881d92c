/*
 * Draws in software on QImage pixels after the model of a GDI device context: blits, DIBs, fills,
 * lines and text. Drawing calls get their image from Target(): the selected bitmap for a memory
 * DC, the window's surface for a window DC. Callers work in logical pixels, and PixelScale tells
 * how many device pixels one spans. What is drawn through a window DC is gathered in m_touched,
 * which CClientDC passes to its window when it is destroyed. Selected fonts and pens are kept as
 * plain pointers, so they must outlive their use by the DC.
 */
#include "platform/ui/Dc.h"

#include "platform/ui/Wnd.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Colour pixels are 0xffRRGGBB; COLORREF is 0x00BBGGRR.
inline uint32_t ToArgb(COLORREF c) {
    // RGB(0x11, 0x22, 0x33) is stored as 0x00332211 and comes out as 0xff112233.
    return 0xff000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}
inline COLORREF ToColorRef(uint32_t argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}
inline bool MonoBit(const QImage& img, int x, int y) {
    // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is bit 5 of byte 1. There
    // is no range check here, so callers clip first.
    return (img.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
}
inline void SetMonoBit(QImage& img, int x, int y, bool v) {
    uchar& b = img.scanLine(y)[x >> 3];
    uchar m = static_cast<uchar>(0x80 >> (x & 7));
    b = v ? (b | m) : (b & ~m);
}
// One DIB pixel (blue, green, red bytes) as a colour pixel.
inline uint32_t BgrPixel(const uint8_t* p) {
    return 0xff000000u | (p[2] << 16) | (p[1] << 8) | p[0];
}
// A DIB's blue, green, red bytes as colour pixels. On a little-endian host a pixel is its
// three bytes read as one word, so four of them come from three words.
void BgrToArgb(const uint8_t* in, uint32_t* out, int n) {
    int i = 0;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        for (; i + 4 <= n; i += 4, in += 12) {
            // The bytes B0 G0 R0 B1 read as the word B1R0G0B0. Or-ing in the alpha covers the
            // stray B1 for pixel 0, and the shift by 24 brings it back as the blue of pixel 1.
            // memcpy is used because a row may start at an address that is not a multiple of four.
            uint32_t w[3];
            std::memcpy(w, in, sizeof w);
            out[i] = 0xff000000u | w[0];
            out[i + 1] = 0xff000000u | (w[0] >> 24) | (w[1] << 8);
            out[i + 2] = 0xff000000u | (w[1] >> 16) | (w[2] << 16);
            out[i + 3] = 0xff000000u | (w[2] >> 8);
        }
    }
    // Converts the one to three pixels left over, or the whole row on a big-endian host. The loop
    // above stops early enough never to read past the last pixel.
    for (; i < n; ++i, in += 3)
        out[i] = BgrPixel(in);
}
// Brushes and pens on a monochrome target: light colours are white.
inline bool ColourToBit(COLORREF c) {
    // The weights add up to 1000, so the limit is a brightness of 128. Pure green gives 149685 and
    // becomes 1; pure red gives 76245 and becomes 0.
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) >= 128 * 1000;
}
inline uint32_t Apply(DWORD rop, uint32_t d, uint32_t s) {
    switch (rop) {
    case SRCAND:
        return d & s;
    case SRCPAINT:
        return d | s;
    case SRCINVERT:
        return d ^ s;
    default:
        return s;
    }
}

// Fills logical pixels [l, r) x [t, b): each one is a square of device pixels.
void FillRect(QImage& dst, int l, int t, int r, int b, COLORREF c) {
    const int k = PixelScale(dst);
    // Scaling comes before clipping because the image's width and height are in device pixels. At
    // a scale of 2, logical column 3 covers device columns 6 and 7. An empty or reversed rectangle
    // leaves the loops with nothing to do.
    l *= k, t *= k, r *= k, b *= k;
    l = std::max(0, l), t = std::max(0, t);
    r = std::min(dst.width(), r), b = std::min(dst.height(), b);
    const bool mono = dst.format() == QImage::Format_Mono;
    const uint32_t argb = ToArgb(c);
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            if (mono)
                SetMonoBit(dst, x, y, ColourToBit(c));
            else
                reinterpret_cast<uint32_t*>(dst.scanLine(y))[x] = argb;
        }
}

// Drops the mnemonic marks without underlining anything: "A&B && C" becomes "AB & C", and a single
// & at the end of the text vanishes too.
QString StripPrefix(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&'), ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

// Cuts `line` so that it and "..." fit in `width` pixels: the longest such head is found by
// halving, so a title of many thousand characters costs a few measurements, not one per
// character. A head never ends between the two halves of a surrogate pair.
QString Ellipsize(const QFontMetrics& fm, const QString& line, int width) {
    if (fm.horizontalAdvance(line) <= width)
        return line;
    const QString dots = QStringLiteral("...");
    const auto fits = [&](qsizetype n) {
        return fm.horizontalAdvance(line.left(n) + dots) <= width;
    };
    qsizetype lo = 0, hi = line.size() - 1; // the whole line does not fit
    while (lo < hi) {                       // fits(lo) holds (or lo is 0); fits(hi + 1) does not
        // Rounding up matters: with hi = lo + 1, rounding down would give mid = lo, and a fitting
        // head would leave lo unchanged for ever. For ten characters of 10 pixels, dots of 15 and
        // a width of 60, the heads tried are 5, 2, 3 and 4, and 4 is kept.
        const qsizetype mid = lo + (hi - lo + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && line[lo - 1].isHighSurrogate())
        --lo;
    // When no character fits beside them, the dots are returned alone, even if they are wider than
    // the rectangle.
    return line.left(lo) + dots;
}

// Splits text into the lines DrawText shows.
std::vector<QString> LayoutLines(const QFontMetrics& fm, const QString& text, UINT fmt, int width) {
    std::vector<QString> lines;
    // DT_SINGLELINE wins over DT_WORDBREAK. Empty text still yields one empty line in either mode,
    // so DrawText reports the height of one line for it.
    if (fmt & DT_SINGLELINE) {
        QString t = text;
        t.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        lines.push_back(t);
        return lines;
    }
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString para : paragraphs) {
        para.remove(QLatin1Char('\r'));
        if (!(fmt & DT_WORDBREAK)) {
            lines.push_back(para);
            continue;
        }
        // Break at spaces; a word wider than the rectangle stands on a line of its own.
        const QStringList words = para.split(QLatin1Char(' '));
        QString cur;
        // Tells "no word yet" from "the words so far are empty". Leading and doubled spaces split
        // into empty words, and this flag keeps those spaces in the line. It also lets the first
        // word in unmeasured, so no empty line appears before one that is too wide.
        bool any = false;
        for (const QString& w : words) {
            QString candidate = any ? cur + QLatin1Char(' ') + w : w;
            if (any && fm.horizontalAdvance(candidate) > width) {
                lines.push_back(cur);
                cur = w;
            } else {
                cur = candidate;
            }
            any = true;
        }
        lines.push_back(cur);
    }
    return lines;
}

} // namespace

CDC::CDC() : m_font(const_cast<CFont*>(&DefaultGuiFont())) {
    // Shared by all DCs. Starting with a real pen and font means that the first SelectObject
    // returns something the caller can select back later.
    static CPen blackPen(PS_SOLID, 1, RGB(0, 0, 0));
    m_pen = &blackPen;
}

CDC::~CDC() {
    DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC*) {
    DeleteDC();
    // A new memory DC holds a bitmap of one monochrome pixel, so drawing has little effect until
    // the caller selects a bitmap of its own. The DC passed in is not looked at; size and format
    // come from the bitmap selected.
    m_stockBitmap = ::CreateBitmap(1, 1, 1, 1);
    m_stockBitmap->selectedIn = this;
    m_hBitmap = m_stockBitmap;
    m_memory = true;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    // Releasing the mark lets the caller's bitmap be selected into another DC. Only the stock
    // bitmap is deleted here; the caller's own stays alive.
    if (m_hBitmap)
        m_hBitmap->selectedIn = nullptr;
    m_hBitmap = nullptr;
    m_pBitmapObj = nullptr;
    if (m_stockBitmap) {
        ::DeleteObject(m_stockBitmap);
        m_stockBitmap = nullptr;
    }
    bool was = m_memory || m_pWnd;
    m_memory = false;
    m_pWnd = nullptr;
    m_windowTarget = nullptr;
    return was;
}

void CDC::AttachWindow(CWnd* wnd) {
    m_pWnd = wnd;
    m_windowTarget = nullptr;
}

void CDC::Touch(int x, int y, int w, int h) {
    // A memory DC has no window to tell, so it records nothing. The areas are joined into one
    // bounding rectangle in logical pixels.
    if (!m_memory && m_pWnd && w > 0 && h > 0)
        m_touched |= QRect(x, y, w, h);
}

// Used for lines and text, whose exact extent is not worked out: the whole surface is reported
// instead.
void CDC::TouchAll(const QImage& target) {
    Touch(0, 0, target.width() / PixelScale(target), target.height() / PixelScale(target));
}

QImage* CDC::SurfaceOf(CWnd* wnd) const {
    return wnd ? wnd->Surface() : nullptr;
}

QImage* CDC::Target() const {
    if (m_memory)
        return m_hBitmap ? &m_hBitmap->image : nullptr;
    // A window DC serves one piece of drawing: its window's surface is fitted to the
    // window's size and screen once, not again for every call (the spectrum makes 32 a frame).
    if (!m_windowTarget)
        m_windowTarget = SurfaceOf(m_pWnd);
    return m_windowTarget;
}

bool CDC::IsMonochrome() const {
    QImage* t = Target();
    return t && t->format() == QImage::Format_Mono;
}

HBITMAP CDC::SelectObject(HBITMAP bitmap) {
    if (!m_memory)
        return nullptr;
    // Null puts the stock bitmap back, so a memory DC is not left without a target.
    if (!bitmap)
        bitmap = m_stockBitmap;
    // A bitmap can be selected into one DC at a time. A refused call returns null and leaves the
    // present selection as it was.
    if (bitmap->selectedIn && bitmap->selectedIn != this)
        return nullptr;
    HBITMAP old = m_hBitmap;
    // The old mark is cleared before the new one is set. If the same bitmap is selected again, the
    // reverse order would leave it marked as free while it is still in use.
    if (old)
        old->selectedIn = nullptr;
    m_hBitmap = bitmap;
    bitmap->selectedIn = this;
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!m_memory)
        return nullptr;
    // This is null when no CBitmap was selected before, so a null result does not always mean
    // failure. Handing that null back selects the stock bitmap.
    CBitmap* oldObj = m_pBitmapObj;
    HBITMAP h = bitmap ? bitmap->GetSafeHandle() : nullptr;
    if (bitmap && !h)
        return nullptr;
    if (!SelectObject(h))
        return nullptr;
    m_pBitmapObj = bitmap;
    return oldObj;
}

CFont* CDC::SelectObject(CFont* font) {
    CFont* old = m_font;
    // A null or invalid font is ignored, but the current one is still returned, so a later restore
    // with that result works either way.
    if (font && font->IsValid())
        m_font = font;
    return old;
}

CPen* CDC::SelectObject(CPen* pen) {
    CPen* old = m_pen;
    if (pen)
        m_pen = pen;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF c) {
    COLORREF old = m_textColor;
    m_textColor = c & 0xFFFFFF;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF c) {
    COLORREF old = m_bkColor;
    m_bkColor = c & 0xFFFFFF;
    return old;
}

int CDC::SetBkMode(int mode) {
    int old = m_bkMode;
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_bkMode = mode;
    return old;
}

int CDC::SetStretchBltMode(int mode) {
    int old = m_stretchMode;
    m_stretchMode = mode;
    return old;
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    if (rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT && rop != SRCINVERT)
        return FALSE;
    Touch(x, y, w, h);
    QImage* dst = Target();
    QImage* sImg = src ? src->Target() : nullptr;
    if (!dst || !sImg)
        return FALSE;
    if (w <= 0 || h <= 0)
        return TRUE;
    // Clip the rectangle against both images, in logical pixels.
    const int kd = PixelScale(*dst), ks = PixelScale(*sImg);
    // i0 to i1 is the part of the rectangle that lies inside both images, counted from its left
    // edge. With x = -3, w = 10, sx = 0, a target 20 wide and a source 8 wide, it runs from 3 to
    // 8: source columns 3 to 7 go to target columns 0 to 4.
    const int i0 = std::max({0, -x, -sx});
    const int j0 = std::max({0, -y, -sy});
    const int i1 = std::min({w, dst->width() / kd - x, sImg->width() / ks - sx});
    const int j1 = std::min({h, dst->height() / kd - y, sImg->height() / ks - sy});
    if (i0 >= i1 || j0 >= j1)
        return TRUE;
    // Blitting a DC onto itself: read from a copy so overlapping rectangles work.
    QImage copy;
    const QImage* s = sImg;
    if (sImg == dst) {
        copy = sImg->copy();
        s = &copy;
    }
    const bool dMono = dst->format() == QImage::Format_Mono;
    const bool sMono = s->format() == QImage::Format_Mono;
    if (!dMono && !sMono && rop == SRCCOPY && kd == ks) {
        // The common case (backgrounds, off-screen pictures): whole rows.
        for (int j = j0 * kd; j < j1 * kd; ++j)
            std::copy_n(reinterpret_cast<const uint32_t*>(s->constScanLine(sy * ks + j)) +
                            (sx + i0) * ks,
                        (i1 - i0) * kd,
                        reinterpret_cast<uint32_t*>(dst->scanLine(y * kd + j)) + (x + i0) * kd);
        return TRUE;
    }
    // Device pixel i of the rectangle takes the source's device pixel over the same logical
    // point (nearest neighbour): a skin pixel becomes an exact square, never a blend.
    const auto from = [kd, ks](int i) { return i * ks / kd; };
    if (!dMono && !sMono) {
        // Colour onto colour: the columns are mapped once, and with SRCCOPY a target row
        // whose source row is the one before is a copy of the row drawn last.
        std::vector<int> cols(static_cast<size_t>((i1 - i0) * kd));
        for (size_t n = 0; n < cols.size(); ++n)
            cols[n] = sx * ks + from(i0 * kd + static_cast<int>(n));
        const uint32_t* lastSrc = nullptr;
        const uint32_t* lastDst = nullptr;
        for (int j = j0 * kd; j < j1 * kd; ++j) {
            const auto* sRow =
                reinterpret_cast<const uint32_t*>(s->constScanLine(sy * ks + from(j)));
            auto* dRow = reinterpret_cast<uint32_t*>(dst->scanLine(y * kd + j)) + (x + i0) * kd;
            // The shortcut is limited to SRCCOPY because the other operations also depend on what
            // each target row held before.
            if (rop == SRCCOPY && sRow == lastSrc) {
                std::copy_n(lastDst, cols.size(), dRow);
                continue;
            }
            // The operation works on the 24 colour bits only, and the alpha is set again
            // afterwards. Otherwise SRCINVERT of two opaque pixels would give an alpha of 0.
            for (size_t n = 0; n < cols.size(); ++n)
                dRow[n] = 0xff000000u | (Apply(rop, dRow[n] & 0xFFFFFF, sRow[cols[n]]) & 0xFFFFFF);
            lastSrc = sRow, lastDst = dRow;
        }
        return TRUE;
    }
    // Colour to monochrome: a source pixel equal to the source DC's background colour becomes 1,
    // any other 0, which is how a mask is made from a key colour. Monochrome to colour: 1 takes
    // this DC's background colour and 0 its text colour. With white as background and black as
    // text, SRCAND with such a mask keeps the target under the ones and blackens it under the
    // zeros.
    const uint32_t srcBk = ToArgb(src->m_bkColor) & 0xFFFFFF;
    const uint32_t oneColour = ToArgb(m_bkColor) & 0xFFFFFF;
    const uint32_t zeroColour = ToArgb(m_textColor) & 0xFFFFFF;
    for (int j = j0 * kd; j < j1 * kd; ++j) {
        const int dy = y * kd + j, syy = sy * ks + from(j);
        const auto* sRow =
            sMono ? nullptr : reinterpret_cast<const uint32_t*>(s->constScanLine(syy));
        auto* dRow = dMono ? nullptr : reinterpret_cast<uint32_t*>(dst->scanLine(dy));
        for (int i = i0 * kd; i < i1 * kd; ++i) {
            const int dx = x * kd + i, sxx = sx * ks + from(i);
            if (dMono) {
                const uint32_t sb =
                    sMono ? MonoBit(*s, sxx, syy) : ((sRow[sxx] & 0xFFFFFF) == srcBk);
                const uint32_t db = MonoBit(*dst, dx, dy);
                SetMonoBit(*dst, dx, dy, Apply(rop, db, sb) & 1);
            } else {
                const uint32_t sv = sMono ? (MonoBit(*s, sxx, syy) ? oneColour : zeroColour)
                                          : (sRow[sxx] & 0xFFFFFF);
                dRow[dx] = 0xff000000u | (Apply(rop, dRow[dx] & 0xFFFFFF, sv) & 0xFFFFFF);
            }
        }
    }
    return TRUE;
}

int CDC::StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc,
                       int hSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    QImage* dst = Target();
    if (!dst || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY)
        return 0;
    Touch(xDst, yDst, wDst, hDst);
    const BITMAPINFOHEADER& bh = info->bmiHeader;
    // Only uncompressed 24-bit DIBs are drawn. A negative height is allowed and means that the
    // rows are stored top-down; anything else unsupported returns 0 with no pixel changed.
    if (bh.biSize < 40 || bh.biBitCount != 24 || bh.biCompression != BI_RGB || bh.biWidth <= 0 ||
        bh.biHeight == 0 || wDst <= 0 || hDst <= 0 || wSrc <= 0 || hSrc <= 0)
        return 0;
    // The target rectangle in device pixels; the DIB is sampled by nearest neighbour.
    const int kd = PixelScale(*dst);
    xDst *= kd, yDst *= kd, wDst *= kd, hDst *= kd;
    const int dibW = bh.biWidth;
    const bool bottomUp = bh.biHeight > 0;
    const int dibH = bottomUp ? bh.biHeight : -bh.biHeight;
    // DIB rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16,
    // 6 pixels take 18 and a stride of 20.
    const size_t stride = ((static_cast<size_t>(dibW) * 3 + 3) / 4) * 4;
    const auto* base = static_cast<const uint8_t*>(bits);
    const bool dMono = dst->format() == QImage::Format_Mono;
    const int dstW = dst->width(), dstH = dst->height();
    // Colour rows are reached through one detached pointer, not a scanLine call a row (the
    // spectrum puts some 400 rows a frame through here).
    uchar* const dstBits = dMono ? nullptr : dst->bits();
    const qsizetype dstStride = dst->bytesPerLine();
    auto dstRow = [&](int dy) { return reinterpret_cast<uint32_t*>(dstBits + dy * dstStride); };
    // Stretched colour rows: the target columns inside both pictures and their source
    // columns, found once; a row whose source row is the one before copies the row drawn last.
    const int c0 = std::max(0, -xDst), c1 = std::min(wDst, dstW - xDst);
    std::vector<int> cols;
    // The widths compared are device pixels against DIB pixels, so a blit at its natural size
    // still counts as stretched on a scaled surface. For wDst = 10, wSrc = 5 and xDst = -4,
    // columns 4 to 9 are kept and read source columns 2, 2, 3, 3, 4, 4. The 64-bit product keeps
    // large sizes from overflowing.
    if (!dMono && wDst != wSrc)
        for (int i = std::max(0, c0); i < c1; ++i)
            cols.push_back(xSrc + static_cast<int>(static_cast<int64_t>(i) * wSrc / wDst));
    // Unstretched colour rows: the columns inside both pictures.
    const int u0 = std::max({0, -xDst, -xSrc});
    const int u1 = std::min({wDst, dstW - xDst, dibW - xSrc});
    int lastMemRow = -1;
    const uint32_t* lastOut = nullptr;
    for (int j = 0; j < hDst; ++j) {
        const int dy = yDst + j;
        if (dy < 0 || dy >= dstH)
            continue;
        // Source row counted from the top of the source rectangle...
        const int sj = static_cast<int>(static_cast<int64_t>(j) * hSrc / hDst);
        // ...and its row in memory: a bottom-up DIB holds the picture's last row first, and
        // its source rectangle is measured from the bottom.
        const int memRow = bottomUp ? ySrc + (hSrc - 1 - sj) : ySrc + sj;
        // With ySrc = 0, hSrc = 4 and hDst = 8, target rows 0 and 1 both give sj = 0, which is
        // memory row 3 of a bottom-up DIB and row 0 of a top-down one. Rows outside the DIB leave
        // the target unchanged.
        if (memRow < 0 || memRow >= dibH)
            continue;
        const uint8_t* row = base + static_cast<size_t>(memRow) * stride;
        if (!dMono && wDst == wSrc) {
            // Unstretched rows: convert the bytes straight across.
            auto* out = dstRow(dy) + xDst;
            if (u1 > u0)
                BgrToArgb(row + static_cast<size_t>(xSrc + u0) * 3, out + u0, u1 - u0);
            continue;
        }
        if (!dMono) {
            auto* out = dstRow(dy) + xDst + c0;
            if (memRow == lastMemRow) {
                std::copy_n(lastOut, cols.size(), out);
                continue;
            }
            for (size_t n = 0; n < cols.size(); ++n) {
                const int sx = cols[n];
                if (sx < 0 || sx >= dibW)
                    continue;
                out[n] = BgrPixel(row + static_cast<size_t>(sx) * 3);
            }
            lastMemRow = memRow, lastOut = out;
            continue;
        }
        for (int i = 0; i < wDst; ++i) {
            const int dx = xDst + i;
            const int sx = xSrc + static_cast<int>(static_cast<int64_t>(i) * wSrc / wDst);
            if (dx < 0 || dx >= dstW || sx < 0 || sx >= dibW)
                continue;
            // Here the bit comes from the pixel's brightness, not from a comparison with a
            // background colour as in BitBlt.
            SetMonoBit(*dst, dx, dy,
                       ColourToBit(ToColorRef(BgrPixel(row + static_cast<size_t>(sx) * 3))));
        }
    }
    // The full source height is returned even when clipping left little or nothing to draw.
    return hSrc;
}

void CDC::FillSolidRect(const RECT* rc, COLORREF c) {
    if (!rc)
        return;
    // The background colour stays changed after the fill, so it also affects later opaque text and
    // blits between monochrome and colour.
    SetBkColor(c);
    Touch(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top);
    if (QImage* dst = Target())
        FillRect(*dst, rc->left, rc->top, rc->right, rc->bottom, c);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
    CRect rc(x, y, x + cx, y + cy);
    FillSolidRect(&rc, c);
}

void CDC::DrawFocusRect(const RECT* rc) {
    QImage* dst = Target();
    if (!rc || !dst || rc->right <= rc->left || rc->bottom <= rc->top)
        return;
    Touch(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top);
    const bool mono = dst->format() == QImage::Format_Mono;
    const int k = PixelScale(*dst);
    auto invert = [&](int x, int y) {
        // Pixels with an odd x + y are skipped, which gives the dotted look. The pattern is
        // counted from the target's origin, not from the rectangle's corner. Since pixels are
        // inverted, drawing the same rectangle a second time removes it.
        if (x < 0 || y < 0 || x >= dst->width() / k || y >= dst->height() / k || ((x + y) & 1))
            return;
        for (int v = y * k; v < (y + 1) * k; ++v)
            for (int u = x * k; u < (x + 1) * k; ++u) {
                if (mono)
                    SetMonoBit(*dst, u, v, !MonoBit(*dst, u, v));
                else
                    reinterpret_cast<uint32_t*>(dst->scanLine(v))[u] ^= 0x00FFFFFFu;
            }
    };
    const int l = rc->left, t = rc->top, r = rc->right - 1, b = rc->bottom - 1;
    for (int x = l; x <= r; ++x) {
        invert(x, t);
        // In a rectangle one row high, top and bottom are the same row, and inverting it twice
        // would erase it. The test for r and l below does the same for a single column, and the
        // sides leave out the corners already inverted here.
        if (b != t)
            invert(x, b);
    }
    for (int y = t + 1; y < b; ++y) {
        invert(l, y);
        if (r != l)
            invert(r, y);
    }
}

COLORREF CDC::GetPixel(int x, int y) const {
    QImage* t = Target();
    const int k = t ? PixelScale(*t) : 1;
    if (!t || x < 0 || y < 0 || x >= t->width() / k || y >= t->height() / k)
        return CLR_INVALID;
    // Reads the top left device pixel of the logical pixel's square.
    x *= k, y *= k;
    if (t->format() == QImage::Format_Mono)
        return MonoBit(*t, x, y) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return ToColorRef(reinterpret_cast<const uint32_t*>(t->constScanLine(y))[x]);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
    QImage* t = Target();
    const int k = t ? PixelScale(*t) : 1;
    if (!t || x < 0 || y < 0 || x >= t->width() / k || y >= t->height() / k)
        return CLR_INVALID;
    Touch(x, y, 1, 1);
    FillRect(*t, x, y, x + 1, y + 1, c);
    // Returns the colour actually stored, so on a monochrome target the result is black or white
    // whatever was asked for.
    return GetPixel(x, y);
}

CPoint CDC::MoveTo(int x, int y) {
    CPoint old = m_pos;
    m_pos = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y) {
    const CPoint from = m_pos;
    // The position moves even when there is no target or the pen is PS_NULL, so the next LineTo
    // starts from the right place.
    m_pos = CPoint(x, y);
    QImage* dst = Target();
    if (!dst || !m_pen || m_pen->m_style == PS_NULL)
        return TRUE;
    TouchAll(*dst);
    // Bresenham from the current position, leaving out the end point.
    int x0 = from.x, y0 = from.y;
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    // From (0, 0) to (3, 1), dx = 3, dy = -1 and err starts at 2; the points drawn are (0, 0), (1,
    // 0) and (2, 1). A line that ends where it starts draws nothing.
    int err = dx + dy;
    // A pen of width 3 covers one pixel on each side of the line; with width 2, half is 0 and the
    // extra pixel goes to the right and below.
    const int wPen = m_pen->m_width, half = (wPen - 1) / 2;
    while (!(x0 == x && y0 == y)) {
        FillRect(*dst, x0 - half, y0 - half, x0 - half + wPen, y0 - half + wPen, m_pen->m_colour);
        const int e2 = 2 * err;
        if (e2 >= dy)
            err += dy, x0 += sx;
        if (e2 <= dx)
            err += dx, y0 += sy;
    }
    return TRUE;
}

void CDC::BeginText(QPainter& p) const {
    p.setFont(m_font ? m_font->GetQFont() : DefaultGuiFont().GetQFont());
    p.setPen(QColor::fromRgb(ToArgb(m_textColor)));
}

int CDC::DrawText(LPCSTR text, int count, RECT* rc, UINT format) {
    if (!text)
        return 0;
    // A negative count means text ending in a zero byte. Otherwise exactly count bytes are taken,
    // so it counts UTF-8 bytes, not characters.
    std::string s = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
    return DrawText(s, rc, format);
}

int CDC::DrawText(const std::string& text, RECT* rc, UINT format) {
    if (!rc)
        return 0;
    const CFont& cfont = m_font ? *m_font : DefaultGuiFont();
    const QFontMetrics fm(cfont.GetQFont());
    const int ascent = cfont.GetCellAscent();
    QString str = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    if (!(format & DT_NOPREFIX))
        str = StripPrefix(str);
    const int width = rc->right - rc->left;
    std::vector<QString> lines = LayoutLines(fm, str, format, width);
    if (format & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS))
        for (QString& l : lines)
            l = Ellipsize(fm, l, width);
    const int lineH = fm.height();
    const int total = lineH * static_cast<int>(lines.size());
    // Measuring changes only the right and bottom edges of rc and draws nothing. It comes before
    // the target is looked up, so it works on a DC that has none.
    if (format & DT_CALCRECT) {
        int maxW = 0;
        for (const QString& l : lines)
            maxW = std::max(maxW, fm.horizontalAdvance(l));
        rc->right = rc->left + maxW;
        rc->bottom = rc->top + total;
        return total;
    }
    QImage* dst = Target();
    // Text is not drawn on a monochrome target, but the height is still returned for the caller's
    // layout.
    if (!dst || dst->format() == QImage::Format_Mono)
        return total;
    TouchAll(*dst);
    int y = rc->top;
    // Vertical alignment applies to single-line text only; several lines start at the top. With
    // top 10, bottom 40 and a line height of 16, centring gives y = 17.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rc->top + (rc->bottom - rc->top - lineH) / 2;
        else if (format & DT_BOTTOM)
            y = rc->bottom - lineH;
    }
    QPainter p(dst);
    if (!(format & DT_NOCLIP))
        p.setClipRect(QRect(rc->left, rc->top, width, rc->bottom - rc->top));
    BeginText(p);
    for (const QString& l : lines) {
        const int w = fm.horizontalAdvance(l);
        int x = rc->left;
        if (format & DT_CENTER)
            x = rc->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rc->right - w;
        if (m_bkMode == OPAQUE)
            p.fillRect(QRect(x, y, w, lineH), QColor::fromRgb(ToArgb(m_bkColor)));
        // Qt places text by its baseline, so the ascent is added to the top of the line.
        p.drawText(QPoint(x, y + ascent), l);
        y += lineH;
    }
    return total;
}

// Unlike DrawText, this keeps & characters, does not split lines and sets no clip rectangle; (x,
// y) is the top left corner of the text.
BOOL CDC::TextOut(int x, int y, const std::string& text) {
    QImage* dst = Target();
    if (!dst || dst->format() == QImage::Format_Mono)
        return FALSE;
    TouchAll(*dst);
    const CFont& cfont = m_font ? *m_font : DefaultGuiFont();
    const QFontMetrics fm(cfont.GetQFont());
    const QString s = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    QPainter p(dst);
    BeginText(p);
    if (m_bkMode == OPAQUE)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()),
                   QColor::fromRgb(ToArgb(m_bkColor)));
    p.drawText(QPoint(x, y + cfont.GetCellAscent()), s);
    return TRUE;
}

CSize CDC::GetTextExtent(const std::string& text) const {
    const QFontMetrics fm(m_font ? m_font->GetQFont() : DefaultGuiFont().GetQFont());
    const QString s = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    return CSize(fm.horizontalAdvance(s), fm.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
    if (!tm)
        return FALSE;
    const CFont& font = m_font ? *m_font : DefaultGuiFont();
    const QFontMetrics fm(font.GetQFont());
    tm->tmHeight = fm.height();
    tm->tmAscent = font.GetCellAscent();
    // The ascent comes from the font object rather than from Qt's metrics, and the descent takes
    // the rest, so the two add up to the height.
    tm->tmDescent = fm.height() - tm->tmAscent;
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    return TRUE;
}

// ---- window DCs ----------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* wnd) {
    // With a null window the DC has no target, and its drawing calls change nothing.
    AttachWindow(wnd);
    if (wnd)
        SelectObject(wnd->GetFont());
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* wnd) {
    AttachWindow(wnd);
    if (wnd)
        SelectObject(wnd->GetFont());
}

CClientDC::~CClientDC() {
    // This has to happen here: the base destructor runs next and clears m_pWnd through DeleteDC.
    // If nothing was drawn, the window is not told.
    if (m_pWnd && !m_touched.isEmpty())
        m_pWnd->SurfaceDrawn(m_touched);
}
