/*
 * Paints the skin's pictures with QPainter and returns each one as a new QImage. DrawSign holds
 * the shapes of all the signs as fractions of a rectangle, so button faces, strips and whole
 * window backgrounds share them at different sizes. Some exact colours mark transparency, so a
 * finished face is first cleared of the key colour and only then given its key-coloured corners;
 * the window skins paste such faces without those corners. Most positions come from the Place
 * constants, which keeps the painted background and the controls above it aligned. A painter must
 * have ended before another one, or direct pixel access, touches the same image, hence the many
 * small blocks.
 */
#include "Art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace art {
namespace {

const QColor kBodyTop(40, 43, 50);
const QColor kBodyBottom(23, 25, 30);
const QColor kTitleTop(56, 60, 69);
const QColor kTitleBottom(36, 39, 45);
const QColor kEdge(78, 83, 94);
const QColor kShadow(14, 15, 18);
const QColor kSignGrey(150, 154, 162);
const QColor kLetter(218, 221, 228);
const QColor kAccent(206, 58, 52);
// qRgb sets the alpha byte to 255, so comparisons with this key mask it off and look at the colour
// alone.
const QRgb kCornerKey = qRgb(179, 179, 179);
// The title gradient fills rows 0 to 22, and Frame draws the dark dividing line on row 23.
constexpr int kTitleHeight = 23;

// bottomLeft() is the last row inside the rectangle, so the end colour is reached there and not
// one row below. The colours are opaque and replace what was under them.
void VGradient(QImage& img, const QRect& r, const QColor& top, const QColor& bottom) {
    QPainter p(&img);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// Replaces every pixel equal to `key` inside `area` by a neighbouring shade, so that the
// key colour appears only where it is put on purpose.
void AvoidColour(QImage& img, QRgb key, QRgb instead) {
    // Walks the whole image. The cast to QRgb needs a 32-bit format, which both callers, Face and
    // HotSign, use.
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                row[x] = instead;
    }
}

// Marks three pixels of the bottom row and three of the side column at each lower corner, sharing
// the corner pixel, which makes the face look rounded. The image must be at least 3 x 3.
void SetCornerKeys(QImage& img) {
    const int w = img.width(), h = img.height();
    const QPoint corner[] = {{0, h - 1}, {1, h - 1}, {0, h - 2}, {2, h - 1}, {0, h - 3}};
    for (const QPoint& c : corner) {
        img.setPixel(c.x(), c.y(), kCornerKey);
        // Mirrors the point to the right side: on a 28 x 17 face (2, 16) is paired with (25, 16).
        img.setPixel(w - 1 - c.x(), c.y(), kCornerKey);
    }
}

// Most signs are collected in a path and filled at the end; Cross, Box and Disc draw directly and
// return early. The painter's pen and brush are left changed, so a caller that goes on drawing has
// to set its own.
void DrawSign(QPainter& p, const QRectF& r, Sign sign, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill); // overlapping parts (the plus) stay filled
    switch (sign) {
    case Sign::Play:
        path.moveTo(x + w * 0.22, y + h * 0.12);
        path.lineTo(x + w * 0.86, y + h * 0.5);
        path.lineTo(x + w * 0.22, y + h * 0.88);
        path.closeSubpath();
        break;
    case Sign::Next:
        path.moveTo(x + w * 0.12, y + h * 0.16);
        path.lineTo(x + w * 0.66, y + h * 0.5);
        path.lineTo(x + w * 0.12, y + h * 0.84);
        path.closeSubpath();
        path.addRect(x + w * 0.70, y + h * 0.16, w * 0.16, h * 0.68);
        break;
    case Sign::Prev:
        path.moveTo(x + w * 0.88, y + h * 0.16);
        path.lineTo(x + w * 0.34, y + h * 0.5);
        path.lineTo(x + w * 0.88, y + h * 0.84);
        path.closeSubpath();
        path.addRect(x + w * 0.14, y + h * 0.16, w * 0.16, h * 0.68);
        break;
    case Sign::Stop:
        path.addRect(x + w * 0.2, y + h * 0.2, w * 0.6, h * 0.6);
        break;
    case Sign::Pause:
        path.addRect(x + w * 0.22, y + h * 0.18, w * 0.2, h * 0.64);
        path.addRect(x + w * 0.58, y + h * 0.18, w * 0.2, h * 0.64);
        break;
    case Sign::Bars:
        for (int i = 0; i < 4; ++i) {
            // The bars are 0.3, 0.48, 0.66 and 0.84 of the height, and subtracting bh from 0.9
            // puts them all on one base line.
            const qreal bh = h * (0.3 + 0.18 * i);
            path.addRect(x + w * (0.12 + 0.2 * i), y + h * 0.9 - bh, w * 0.14, bh);
        }
        break;
    case Sign::List:
        for (int i = 0; i < 3; ++i)
            path.addRect(x + w * 0.18, y + h * (0.2 + 0.25 * i), w * 0.64, h * 0.13);
        break;
    case Sign::Plus:
        path.addRect(x + w * 0.42, y + h * 0.2, w * 0.16, h * 0.6);
        path.addRect(x + w * 0.3, y + h * 0.42, w * 0.4, h * 0.16);
        break;
    case Sign::Minus:
        path.addRect(x + w * 0.3, y + h * 0.42, w * 0.4, h * 0.16);
        break;
    case Sign::Cross: {
        // The stroke grows with the face but stays at least 1.6 wide: a height of 17 gives 2.38,
        // while a height of 10 would give 1.4 and is raised.
        p.setPen(QPen(c, std::max<qreal>(1.6, h * 0.14), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Taking the smaller side keeps the cross square on a wide face: 43 x 17 gives arms of
        // 4.76 pixels each way from the centre.
        const qreal s = std::min(w, h) * 0.28;
        const QPointF m = r.center();
        p.drawLine(m + QPointF(-s, -s), m + QPointF(s, s));
        p.drawLine(m + QPointF(-s, s), m + QPointF(s, -s));
        return;
    }
    case Sign::Bar:
        path.addRect(x + w * 0.3, y + h * 0.62, w * 0.4, h * 0.14);
        break;
    case Sign::Box:
        p.setPen(QPen(c, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x + w * 0.3, y + h * 0.28, w * 0.4, h * 0.42));
        return;
    case Sign::Disc:
        p.drawEllipse(r.center(), std::min(w, h) * 0.26, std::min(w, h) * 0.26);
        return;
    }
    p.drawPath(path);
}

// Draws `face` onto `skin` at `at`, leaving the key-coloured corner pixels as they were.
void PasteFace(QImage& skin, const QImage& face, QPoint at) {
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            const QRgb c = face.pixel(x, y);
            // A skipped pixel leaves the skin's own gradient showing, so the corners look cut out
            // of the face and no key colour gets into the window picture.
            if ((c & 0xFFFFFF) != (kCornerKey & 0xFFFFFF))
                skin.setPixel(at.x() + x, at.y() + y, c);
        }
}

// Draws two words as one, in two colours. The shadow of the whole text goes first, one pixel right
// and down, so that both words lie on top of it.
void Lettering(QImage& img, int x, int baseline, const QString& first, const QString& second) {
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    p.setFont(f);
    // Measured after size, weight and letter spacing are set, since each of them changes the
    // width; the result is where the second word starts.
    const int w1 = QFontMetrics(f).horizontalAdvance(first);
    p.setPen(kShadow);
    p.drawText(x + 1, baseline + 1, first + second);
    p.setPen(kLetter);
    p.drawText(x, baseline, first);
    p.setPen(kAccent);
    p.drawText(x + w1, baseline, second);
}

void Frame(QImage& img) {
    QPainter p(&img);
    p.setPen(kEdge);
    // A one-pixel outline covers one column and one row more than the size given, so the -1 keeps
    // it inside: on a width of 362 it runs from column 0 to 361.
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    p.setPen(kShadow);
    p.drawLine(1, kTitleHeight, img.width() - 2, kTitleHeight);
}

// The lines run one pixel outside `inner`, so the contents are not touched, but the caller must
// leave that pixel free on each side. Dark above and left with light below and right makes the box
// look pressed in. For kSeek the frame spans columns 3 to 274 and rows 151 to 159.
void SunkenBox(QImage& img, const QRect& inner) {
    QPainter p(&img);
    p.setPen(kShadow);
    p.drawLine(inner.left() - 1, inner.top() - 1, inner.right() + 1, inner.top() - 1);
    p.drawLine(inner.left() - 1, inner.top() - 1, inner.left() - 1, inner.bottom() + 1);
    p.setPen(QColor(66, 70, 80));
    p.drawLine(inner.left() - 1, inner.bottom() + 1, inner.right() + 1, inner.bottom() + 1);
    p.drawLine(inner.right() + 1, inner.top(), inner.right() + 1, inner.bottom() + 1);
}

QRect R(const Place& p) {
    return QRect(p.x, p.y, p.w, p.h);
}

} // namespace

QImage White(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    return img;
}

QImage Face(int w, int h, bool hot, bool blue, Sign sign) {
    QImage img(w, h, QImage::Format_RGB32);
    QColor top(94, 98, 107), bottom(64, 67, 75), border(30, 32, 37), mark(178, 182, 190);
    // `blue` counts only together with `hot`; a face at rest is grey whatever `blue` says.
    if (hot && blue)
        top = QColor(78, 150, 236), bottom = QColor(34, 92, 184), mark = QColor(250, 250, 250);
    else if (hot)
        top = QColor(222, 72, 64), bottom = QColor(158, 30, 28), mark = QColor(250, 250, 250);
    VGradient(img, img.rect(), top, bottom);
    {
        // This painter ends with the block, before the steps below rewrite single pixels of the
        // image.
        QPainter p(&img);
        p.setPen(border);
        p.drawRect(0, 0, w - 1, h - 1);
        p.setPen(top.lighter(125));
        p.drawLine(1, 1, w - 2, 1);
        // Switched on only after the border and the light top line, which stay sharp one-pixel
        // lines; the sign gets smooth edges.
        p.setRenderHint(QPainter::Antialiasing);
        if (sign == Sign::Disc) {
            // The menu face: a green disc, always.
            QRadialGradient g(QPointF(w / 2.0 - 1.5, h / 2.0 - 1.5), h * 0.34);
            g.setColorAt(0, QColor(150, 240, 140));
            g.setColorAt(1, QColor(40, 150, 50));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(QPointF(w / 2.0, h / 2.0), h * 0.3, h * 0.3);
        } else {
            DrawSign(p, QRectF(0, 0, w, h), sign, mark);
        }
    }
    // The order matters: run after SetCornerKeys, this would wipe out the corners just set. The
    // replacement differs from the key by one step of red, enough to no longer match and too
    // little to see.
    AvoidColour(img, kCornerKey, qRgb(180, 179, 179));
    SetCornerKeys(img);
    return img;
}

QImage HotSign(int w, int h, Sign sign) {
    QImage img(w, h, QImage::Format_RGB32);
    VGradient(img, img.rect(), QColor(46, 48, 56), QColor(26, 27, 32));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The glow: the sign blurred outwards in a dim red, then the sign itself.
        for (int i = 3; i >= 1; --i) {
            QImage glow(w, h, QImage::Format_ARGB32_Premultiplied);
            glow.fill(Qt::transparent);
            QPainter g(&glow);
            g.setRenderHint(QPainter::Antialiasing);
            // Grows the rectangle about its own centre, largest first: for a 16-pixel sign i = 3
            // gives 0.36, a rectangle 21.76 wide starting at -2.88. The translucent layers overlap
            // most near the sign, so the glow fades outwards.
            const qreal grow = 0.12 * i;
            DrawSign(g, QRectF(-w * grow / 2, -h * grow / 2, w * (1 + grow), h * (1 + grow)), sign,
                     QColor(255, 70, 50, 46));
            // The layer's painter has to finish before the layer is drawn onto the picture.
            g.end();
            p.drawImage(0, 0, glow);
        }
        DrawSign(p, QRectF(0, 0, w, h), sign, QColor(240, 62, 48));
    }
    // Black can come only from the drawing above, so this runs last, once that painter has ended.
    AvoidColour(img, qRgb(0, 0, 0), qRgb(18, 18, 20));
    return img;
}

// No key colour is cleared out here, unlike in Face and HotSign, so the result should not be used
// where one particular colour must be absent.
QImage DarkSign(int w, int h, Sign sign, bool red) {
    QImage img(w, h, QImage::Format_RGB32);
    VGradient(img, img.rect(), QColor(44, 46, 54), QColor(26, 27, 32));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    DrawSign(p, QRectF(0, 0, w, h), sign, red ? QColor(236, 60, 48) : kSignGrey);
    return img;
}

QImage ListSign(bool hot) {
    QImage img = White(16, 14);
    QPainter p(&img); // no antialiasing: white is transparent, so no light fringes
    const QColor c = hot ? QColor(226, 52, 44) : QColor(136, 140, 148);
    for (int i = 0; i < 3; ++i)
        p.fillRect(3, 3 + 3 * i, 10, 2, c);
    return img;
}

QImage SeekGroove(bool filled) {
    // The size repeats the width and height of kSeek; MainSkin paints this picture at that place,
    // so the two have to change together.
    QImage img(270, 7, QImage::Format_RGB32);
    if (filled)
        VGradient(img, img.rect(), QColor(128, 188, 255), QColor(28, 86, 196));
    else
        VGradient(img, img.rect(), QColor(206, 209, 214), QColor(142, 146, 154));
    QPainter p(&img);
    p.setPen(filled ? QColor(170, 214, 255) : QColor(226, 228, 232));
    p.drawLine(0, 0, 269, 0);
    return img;
}

QImage VolumeBars(bool active) {
    // The same size as kVolume, which must be kept in step with it.
    QImage img(68, 13, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0)); // black: the transparent colour
    QPainter p(&img);
    for (int i = 0; i < 11; ++i) {
        // Steps of 6 pixels: i = 1 gives 2 + 65 / 10 = 8 and i = 10 gives 2 + 605 / 10 = 62. With
        // bars 4 wide the last one ends at column 65, inside the 68.
        const int x = 2 + (i * 60 + 5) / 10; // 2 .. 62: the travel of the position
        // Heights run from 3 to 13, so the last bar fills the full height of the picture.
        const int h = 3 + i;
        // Active bars brighten to the right, from (166, 170, 186) at i = 0 to (206, 210, 216) at i
        // = 10; inactive ones share one grey.
        const QColor c = active ? QColor(206 - 4 * (10 - i), 210 - 4 * (10 - i), 216 - 3 * (10 - i))
                                : QColor(66, 70, 78);
        p.fillRect(x, 13 - h, 4, h, c);
    }
    return img;
}

// Painted from back to front: gradients, frame and title first, then the button faces and panels
// that cover them. A later step overwrites an earlier one, so the order is part of the picture.
QImage MainSkin() {
    QImage img(362, 186, QImage::Format_RGB32);
    VGradient(img, img.rect(), kBodyTop, kBodyBottom);
    VGradient(img, QRect(0, 0, 362, kTitleHeight), kTitleTop, kTitleBottom);
    Frame(img);
    // Starts at column 38, clear of the menu button, which ends at column 30.
    Lettering(img, 38, 16, QStringLiteral("Melo"), QStringLiteral("deck"));
    // The title buttons' faces, as they look at rest.
    PasteFace(img, Face(kMenuButton.w, kMenuButton.h, false, false, Sign::Disc),
              {kMenuButton.x, kMenuButton.y});
    PasteFace(img, Face(kMinButton.w, kMinButton.h, false, false, Sign::Bar),
              {kMinButton.x, kMinButton.y});
    PasteFace(img, Face(kBoxButton.w, kBoxButton.h, false, false, Sign::Box),
              {kBoxButton.x, kBoxButton.y});
    PasteFace(img, Face(kCloseButton.w, kCloseButton.h, false, false, Sign::Cross),
              {kCloseButton.x, kCloseButton.y});
    // The black display panel in a sunken frame.
    {
        // Ends with its block, because SunkenBox opens its own painter on the same image.
        QPainter p(&img);
        p.fillRect(R(kDisplay), Qt::black);
    }
    // The frame takes rows 24 to 108, so its top edge lies directly below the dividing line on row
    // 23.
    SunkenBox(img, R(kDisplay));
    // The seek groove, exactly under the seek slider.
    {
        QPainter p(&img);
        // The same call makes the separate resting seek picture, so slider and background match
        // pixel for pixel.
        p.drawImage(kSeek.x, kSeek.y, SeekGroove(false));
    }
    SunkenBox(img, R(kSeek));
    {
        // A small speaker before the volume bars.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kSignGrey);
        // These coordinates are fixed, not taken from a Place: the speaker sits in the gap between
        // the seek frame, which ends at column 274, and the volume bars, which start at 290.
        // Moving either control means moving this too.
        QPainterPath s;
        s.moveTo(277, 153);
        s.lineTo(280, 153);
        s.lineTo(284, 149.5);
        s.lineTo(284, 161.5);
        s.lineTo(280, 158);
        s.lineTo(277, 158);
        s.closeSubpath();
        p.drawPath(s);
        p.setPen(QPen(kSignGrey, 1.1));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree: this starts at -60 degrees and sweeps
        // 120, a wave opening to the right of the speaker.
        p.drawArc(QRectF(283, 152, 4, 7), -60 * 16, 120 * 16);
        // A faint rule between the display and the controls.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(48, 52, 60));
        // Row 148 is free: the time area ends at row 146 and the volume bars start at 149.
        // Smoothing is turned off above so that the rule stays one row thick.
        p.drawLine(6, 148, 355, 148);
    }
    // The grey transport signs, exactly under the transport buttons.
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Each sign is drawn in the same 16 x 16 rectangle that HotSign fills, so it does not
        // shift when the hot picture covers it.
        const struct {
            Place at;
            Sign sign;
        } signs[] = {
            {kPrev, Sign::Prev}, {kPlay, Sign::Play}, {kStop, Sign::Stop}, {kNext, Sign::Next}};
        for (const auto& s : signs)
            DrawSign(p, QRectF(s.at.x, s.at.y, s.at.w, s.at.h), s.sign, kSignGrey);
    }
    return img;
}

QImage PlaylistSkin() {
    QImage img(362, 362, QImage::Format_RGB32);
    VGradient(img, img.rect(), kBodyTop, kBodyBottom);
    VGradient(img, QRect(0, 0, 362, kTitleHeight), kTitleTop, kTitleBottom);
    Frame(img);
    Lettering(img, 10, 16, QStringLiteral("Play"), QStringLiteral("List"));
    PasteFace(img, Face(kPlClose.w, kPlClose.h, false, false, Sign::Cross),
              {kPlClose.x, kPlClose.y});
    {
        QPainter p(&img);
        // The list box starts at row 23, so it covers the dividing line that Frame drew there.
        p.fillRect(R(kPlListBox), Qt::white);
    }
    // Begins where the list box ends, 23 + 319 = 342, and stays inside the outer frame. It has to
    // come before the three footer faces, which would otherwise be painted over.
    VGradient(img, QRect(1, 342, 360, 19), QColor(34, 36, 42), QColor(22, 24, 28));
    PasteFace(img, Face(kPlAdd.w, kPlAdd.h, false, false, Sign::Plus), {kPlAdd.x, kPlAdd.y});
    PasteFace(img, Face(kPlDel.w, kPlDel.h, false, false, Sign::Minus), {kPlDel.x, kPlDel.y});
    PasteFace(img, Face(kPlList.w, kPlList.h, false, false, Sign::List), {kPlList.x, kPlList.y});
    {
        QPainter p(&img);
        p.setPen(kEdge);
        p.drawLine(0, 361, 361, 361);
        p.drawLine(0, 342, 0, 361);
        p.drawLine(361, 342, 361, 361);
    }
    return img;
}

QImage TransportStrip() {
    QImage img(362, 22, QImage::Format_RGB32);
    VGradient(img, img.rect(), QColor(34, 36, 42), QColor(22, 24, 28));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Takes only the columns from the main window's buttons; the rows are the strip's own, 3 to 18
    // of 22.
    const struct {
        int x;
        Sign sign;
    } signs[] = {
        {kPrev.x, Sign::Prev}, {kPlay.x, Sign::Play}, {kStop.x, Sign::Stop}, {kNext.x, Sign::Next}};
    for (const auto& s : signs)
        DrawSign(p, QRectF(s.x, 3, 16, 16), s.sign, kSignGrey);
    return img;
}

QImage Toolbar() {
    // Room for 23 icons of 16 pixels each, the count used by the loop below.
    QImage img(368, 16, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255)); // magenta: the icon background
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The 13 in the loop is the length of this list and must follow it. Signs and colours repeat
    // at different rates: icon 0 is a dark Play, and icon 13 is Play again but red, as 13 % 3 is
    // 1.
    const Sign cycle[] = {Sign::Play, Sign::Stop, Sign::Prev, Sign::Next,  Sign::Pause,
                          Sign::Bars, Sign::List, Sign::Plus, Sign::Minus, Sign::Cross,
                          Sign::Bar,  Sign::Box,  Sign::Disc};
    const QColor colours[] = {QColor(40, 44, 52), QColor(200, 50, 45), QColor(40, 110, 200)};
    for (int i = 0; i < 23; ++i)
        DrawSign(p, QRectF(i * 16, 0, 16, 16), cycle[i % 13], colours[i % 3]);
    return img;
}

// All measures are fractions of the size, so one drawing serves for every icon size.
QImage Emblem(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QPointF c(s / 2, s / 2);
    // Light rim, then the olive-green disc with a soft highlight.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(222, 230, 180));
    // Painted as a full disc; the smaller one on top leaves a ring of 0.06 of the size, about 2.9
    // pixels at 48 and 1 at 16.
    p.drawEllipse(c, s * 0.47, s * 0.47);
    QRadialGradient g(c - QPointF(s * 0.12, s * 0.14), s * 0.5);
    g.setColorAt(0, QColor(164, 176, 74));
    g.setColorAt(1, QColor(88, 100, 28));
    p.setBrush(g);
    p.drawEllipse(c, s * 0.41, s * 0.41);
    // A light eighth note.
    p.setBrush(QColor(240, 244, 220));
    p.drawEllipse(QPointF(s * 0.43, s * 0.64), s * 0.1, s * 0.075);
    p.drawRect(QRectF(s * 0.505, s * 0.27, s * 0.045, s * 0.38));
    QPainterPath flag;
    // The flag starts at 0.55, the right edge of the stem (0.505 + 0.045), so that no gap shows
    // between them.
    flag.moveTo(s * 0.55, s * 0.27);
    flag.cubicTo(s * 0.62, s * 0.33, s * 0.7, s * 0.36, s * 0.66, s * 0.48);
    flag.cubicTo(s * 0.65, s * 0.41, s * 0.6, s * 0.38, s * 0.55, s * 0.37);
    flag.closeSubpath();
    p.drawPath(flag);
    return img;
}

QImage DragCursor() {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img); // crisp: a cursor is read pixel by pixel
    // A vertical arrow with a head at each end, symmetric about column 8. The outline needs no
    // closing point, as drawPolygon joins the last one to the first.
    QPolygon arrow;
    arrow << QPoint(8, 1) << QPoint(13, 6) << QPoint(10, 6) << QPoint(10, 24) << QPoint(13, 24)
          << QPoint(8, 29) << QPoint(3, 24) << QPoint(6, 24) << QPoint(6, 6) << QPoint(3, 6);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    return img;
}

} // namespace art
