#include "platform/ui/GdiObjects.h"

#include "platform/ui/Dc.h"
#include "platform/ui/Resources.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

// ---- bitmaps -------------------------------------------------------------------------------

QImage ReadImageFile(const char* file) {
    const QString name = QString::fromUtf8(file);
    QImageReader reader(name, QFileInfo(name).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

namespace {

// A resource's picture in the format its bitmaps hold, read from its file once: a window
// that loads its skin on every paint does not decode the file again each time. Each bitmap
// gets a shared copy of the pixels; drawing into one copies them first.
QImage ReadBitmapResource(const BitmapRes& r) {
    static std::mutex lock;
    static std::unordered_map<const BitmapRes*, QImage> read;
    std::lock_guard<std::mutex> guard(lock);
    auto it = read.find(&r);
    if (it != read.end())
        return it->second;
    QImage img = ReadImageFile(r.file);
    if (img.isNull())
        return img; // not kept: a file that could not be read is tried again next time
    if (r.bitsPixel == 1) {
        img = img.convertToFormat(QImage::Format_Mono);
        img.setColorTable({0xff000000u, 0xffffffffu});
    } else {
        img = img.convertToFormat(QImage::Format_RGB32);
    }
    return read.emplace(&r, img).first->second;
}

} // namespace

HBITMAP LoadBitmapResource(UINT id) {
    const BitmapRes* r = res::FindBitmap(id);
    if (!r)
        return nullptr;
    QImage img = ReadBitmapResource(*r);
    if (img.isNull())
        return nullptr;
    auto* b = new GdiBitmap;
    b->bitsPixel = r->bitsPixel;
    b->image = std::move(img);
    return b;
}

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitsPixel, const void* bits) {
    if (w <= 0 || h <= 0 || planes != 1 || w > 16384 || h > 16384)
        return nullptr;
    auto* b = new GdiBitmap;
    b->bitsPixel = static_cast<int>(bitsPixel);
    if (bitsPixel == 1) {
        b->image = QImage(w, h, QImage::Format_Mono);
        b->image.setColorTable({0xff000000u, 0xffffffffu});
        b->image.fill(0);
    } else {
        b->image = QImage(w, h, QImage::Format_RGB32);
        b->image.fill(0xff000000u);
    }
    if (b->image.isNull()) {
        delete b;
        return nullptr;
    }
    if (bits && bitsPixel == 1) {
        const auto* src = static_cast<const uint8_t*>(bits);
        const int stride = ((w + 15) / 16) * 2;
        for (int y = 0; y < h; ++y)
            std::copy(src + y * stride, src + y * stride + (w + 7) / 8, b->image.scanLine(y));
    }
    return b;
}

int GetObject(HBITMAP h, int size, BITMAP* out) {
    if (!h || !out || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    out->bmType = 0;
    out->bmWidth = h->image.width() / PixelScale(h->image);
    out->bmHeight = h->image.height() / PixelScale(h->image);
    out->bmPlanes = 1;
    out->bmBitsPixel = static_cast<WORD>(h->bitsPixel);
    out->bmWidthBytes = ((out->bmWidth * h->bitsPixel + 15) / 16) * 2;
    out->bmBits = nullptr;
    return sizeof(BITMAP);
}

BOOL DeleteObject(HBITMAP h) {
    if (!h || h->selectedIn)
        return FALSE;
    delete h;
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT id) {
    DeleteObject();
    m_hObject = LoadBitmapResource(id);
    return m_hObject != nullptr;
}

BOOL CBitmap::CreateBitmap(int w, int h, UINT planes, UINT bitsPixel, const void* bits) {
    DeleteObject();
    m_hObject = ::CreateBitmap(w, h, planes, bitsPixel, bits);
    return m_hObject != nullptr;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int w, int h) {
    DeleteObject();
    bool mono = dc && dc->IsMonochrome();
    const QImage* target = dc ? dc->Target() : nullptr;
    const int scale = (!mono && target) ? PixelScale(*target) : 1;
    m_hObject = ::CreateBitmap(w * scale, h * scale, 1, mono ? 1 : 32);
    if (m_hObject && !mono) {
        m_hObject->bitsPixel = 32;
        m_hObject->image.setDevicePixelRatio(scale);
    }
    return m_hObject != nullptr;
}

BOOL CBitmap::Attach(HBITMAP h) {
    DeleteObject();
    m_hObject = h;
    return h != nullptr;
}

HBITMAP CBitmap::Detach() {
    HBITMAP h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CBitmap::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    if (!::DeleteObject(m_hObject))
        return FALSE;
    m_hObject = nullptr;
    return TRUE;
}

// ---- fonts -------------------------------------------------------------------------------

int PointsToPixels(int point) {
    return (point * 96 + 36) / 72;
}

QStringList SubstituteFaces(const std::string& face) {
    static const struct {
        const char* face;
        const char* families[5];
    } kTable[] = {
        {"宋体",
         {"AR PL UMing CN", "AR PL UMing TW", "Noto Serif CJK SC", "WenQuanYi Zen Hei", nullptr}},
        {"SimSun",
         {"AR PL UMing CN", "AR PL UMing TW", "Noto Serif CJK SC", "WenQuanYi Zen Hei", nullptr}},
        {"新宋体",
         {"AR PL UMing CN", "AR PL UMing TW", "Noto Serif CJK SC", "WenQuanYi Zen Hei", nullptr}},
        {"Impact", {"Bebas Neue", "DejaVu Sans Condensed", nullptr}},
        {"System", {"DejaVu Sans", "WenQuanYi Zen Hei", nullptr}},
        {"MS Shell Dlg", {"DejaVu Sans", "WenQuanYi Zen Hei", nullptr}},
    };
    QStringList out;
    for (const auto& e : kTable) {
        if (face == e.face) {
            for (const char* f : e.families)
                if (f)
                    out << QString::fromUtf8(f);
            break;
        }
    }
    if (out.isEmpty() && !face.empty())
        out << QString::fromStdString(face);
    out << QStringLiteral("DejaVu Sans") << QStringLiteral("WenQuanYi Zen Hei");
    return out;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
    if (!lf)
        return FALSE;
    m_lf = *lf;
    QFont f;
    f.setFamilies(SubstituteFaces(lf->lfFaceName));
    f.setStyleStrategy(lf->lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias
                                                               : QFont::PreferDefault);
    if (lf->lfFaceName == "Impact")
        f.setStyleName(QStringLiteral("Regular")); // Impact has one, heavy, weight
    else if (lf->lfWeight > 0)
        f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf->lfWeight, 1, 1000)));
    f.setItalic(lf->lfItalic != 0);
    f.setUnderline(lf->lfUnderline != 0);
    f.setStrikeOut(lf->lfStrikeOut != 0);
    int px = 12;
    if (lf->lfHeight < 0) {
        px = -lf->lfHeight;
    } else if (lf->lfHeight > 0) {
        // A positive height is the cell height (ascent + descent): scale from a probe size.
        QFont probe = f;
        probe.setPixelSize(100);
        qreal cell = QFontMetricsF(probe).height();
        px = cell > 0 ? std::max(1, static_cast<int>(std::lround(lf->lfHeight * 100.0 / cell)))
                      : lf->lfHeight;
    }
    f.setPixelSize(std::min(px, 2000));
    if (lf->lfWidth > 0) {
        qreal avg = QFontMetricsF(f).averageCharWidth();
        if (avg > 0)
            f.setStretch(
                std::clamp(static_cast<int>(std::lround(100.0 * lf->lfWidth / avg)), 1, 4000));
    }
    m_qfont = f;
    m_valid = true;
    m_fitted = false;
    return TRUE;
}

namespace {

bool IsSongFace(const std::string& face) {
    return face == "宋体" || face == "SimSun" || face == "新宋体";
}

// The rows the lowest and the highest glyphs reach, relative to the top of the text cell
// when drawn at the font's ascent: an underscore, descenders, a capital and CJK characters.
// bottom < top when nothing was drawn.
struct InkRows {
    int top = 0, bottom = -1;
};

InkRows MeasureInk(const QFont& font) {
    const QFontMetrics fm(font);
    const QString probe = QStringLiteral("_gjpqyA\u56fd\u6b4c");
    const int margin = fm.height() + 4;
    QImage img(fm.horizontalAdvance(probe) + 8, fm.height() + 2 * margin, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPoint(4, margin + fm.ascent()), probe);
    }
    InkRows ink;
    bool any = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0) {
                ink.top = any ? ink.top : y - margin;
                ink.bottom = y - margin;
                any = true;
                break;
            }
    return ink;
}

} // namespace

// Text is drawn in cells of the font's height (the rows of a list are that high). The
// substitute Song face reports a descent smaller than its smoothed glyphs reach, so an
// underscore or a descender would fall below the cell and be cut. Its own pixel glyphs
// (drawn without smoothing, as the Song face is on the original desktop) fit the cell at
// the list's size; where they do not either, the baseline moves up as far as the tallest
// glyph allows.
void CFont::FitGlyphsToCell() const {
    if (m_fitted || !QGuiApplication::instance())
        return;
    m_fitted = true;
    const QFontMetrics fm(m_qfont);
    const int height = fm.height();
    auto fits = [height](const InkRows& i) { return i.bottom < height && i.top >= 0; };
    InkRows ink = MeasureInk(m_qfont);
    if (!fits(ink) && IsSongFace(m_lf.lfFaceName) &&
        m_qfont.styleStrategy() != QFont::NoAntialias) {
        QFont crisp = m_qfont;
        crisp.setStyleStrategy(QFont::NoAntialias);
        const InkRows crispInk = MeasureInk(crisp);
        if (fits(crispInk) && QFontMetrics(crisp).height() == height) {
            m_qfont = crisp;
            ink = crispInk;
        }
    }
    m_cellAscent = fm.ascent();
    if (ink.bottom >= height)
        m_cellAscent -= std::min(ink.bottom - height + 1, std::max(0, ink.top));
}

BOOL CFont::CreatePointFont(int pointSize10, const std::string& face) {
    LOGFONT lf;
    lf.lfHeight = -((pointSize10 * 96 + 360) / 720);
    lf.lfFaceName = face;
    return CreateFontIndirect(&lf);
}

BOOL CFont::DeleteObject() {
    bool was = m_valid;
    m_valid = false;
    return was;
}

int CFont::GetLogFont(LOGFONT* out) const {
    if (!out || !m_valid)
        return 0;
    *out = m_lf;
    return sizeof(LOGFONT);
}

const CFont& DefaultGuiFont() {
    static const CFont* font = [] {
        auto* f = new CFont;
        f->CreatePointFont(90, "宋体");
        return f;
    }();
    return *font;
}

// ---- pens --------------------------------------------------------------------------------

BOOL CPen::CreatePen(int style, int width, COLORREF colour) {
    m_style = style;
    m_width = std::max(1, width);
    m_colour = colour;
    return TRUE;
}

// ---- system colours ------------------------------------------------------------------------

COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    default:
        return RGB(0, 0, 0);
    }
}
