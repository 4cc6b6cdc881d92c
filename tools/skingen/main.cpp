// skingen OUTDIR: draws every skin bitmap into OUTDIR/bitmaps (BMP files named
// <id>_<name>.bmp at the depth the resources list), the icon into OUTDIR/icons, the
// desktop's icon sizes into OUTDIR/icons/hicolor (laid out as the icon theme is, ready to
// install) and the drag cursor into OUTDIR/cursors.
#include "Art.h"
#include "BmpWriter.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <map>

using art::Sign;

namespace {

// One bitmap to write: id and name make up the file name. The picture is held as a function, so it
// is painted only when its turn comes and not kept in memory with the others.
struct Output {
    int id;
    const char* name;
    int bitsPerPixel;
    std::function<QImage()> draw;
};

// The emblem keeps its alpha channel, and its colour channels are the picture laid on the
// dialog face colour, so that a reader that ignores alpha shows it on the about box.
QImage OverFace(const QImage& src) {
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    const int face = 240;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int a = qAlpha(c);
            // Weighs the colour against the face by alpha, with 127 added to round to nearest: v =
            // 100 at alpha 128 gives (12800 + 30480 + 127) / 255 = 170. Alpha 0 gives the face
            // colour 240 and alpha 255 gives v unchanged.
            auto mix = [&](int v) { return (v * a + face * (255 - a) + 127) / 255; };
            img.setPixel(x, y, qRgba(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)), a));
        }
    return img;
}

// An image of at most 256 colours: one transparent entry, the rest the picture's colours
// rounded just enough to fit (no dithering noise).
QImage ToIndexed(const QImage& src) {
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    // Tries ever coarser rounding and returns the first result that fits; step 1 leaves the
    // colours as they are. Step 64 leaves only the levels 0, 64, 128, 192 and 255 in a channel, at
    // most 125 colours, so a fit is found by then.
    for (int step = 1; step <= 64; step *= 2) {
        // Rounds to the nearest multiple of step: with step 4, 101 becomes 100 and 102 becomes
        // 104. 254 would become 256 and is held at 255.
        auto round = [step](int v) { return std::min(255, (v + step / 2) / step * step); };
        std::map<QRgb, int> index;
        // Entry 0 is the transparent one, which leaves 255 places for the picture's own colours.
        QList<QRgb> table{qRgba(0, 0, 0, 0)};
        bool fits = true;
        for (int y = 0; y < img.height() && fits; ++y)
            for (int x = 0; x < img.width() && fits; ++x) {
                const QRgb c = img.pixel(x, y);
                // A palette entry here is either clear or solid: pixels under half alpha take
                // entry 0 and need no colour, the others lose their alpha and become opaque.
                if (qAlpha(c) < 128)
                    continue;
                const QRgb r = qRgb(round(qRed(c)), round(qGreen(c)), round(qBlue(c)));
                if (index.count(r))
                    continue;
                // The size before the append is the index the new colour is about to get, so the
                // map and the table stay in step.
                index[r] = static_cast<int>(table.size());
                table.push_back(r);
                fits = table.size() <= 256;
            }
        if (!fits)
            continue;
        QImage out(img.size(), QImage::Format_Indexed8);
        out.setColorTable(table);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                // Must use the same alpha limit and rounding as the counting pass. A colour
                // missing from the map would silently be added by index[] with the value 0 and
                // come out transparent.
                out.setPixel(
                    x, y,
                    qAlpha(c) < 128
                        ? 0u
                        : static_cast<uint>(
                              index[qRgb(round(qRed(c)), round(qGreen(c)), round(qBlue(c)))]));
            }
        return out;
    }
    return img;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen OUTDIR\n");
        return 2;
    }
    // Read when the application object is constructed, so it has to come first; the tool then
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the lettering
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The face sizes repeat those of the Place constants, for example 43 x 17 for the close
    // buttons and 26 x 17 for the box button, so a resized control needs its rows here changed as
    // well. Only the emblem is stored with 32 bits, because only it carries alpha.
    const Output outputs[] = {
        {129, "main", 24, [] { return art::MainSkin(); }},
        {130, "close_hot", 24, [] { return art::Face(43, 17, true, false, Sign::Cross); }},
        {131, "close", 24, [] { return art::Face(43, 17, false, false, Sign::Cross); }},
        {133, "min_hot", 24, [] { return art::Face(28, 17, true, true, Sign::Bar); }},
        {134, "min", 24, [] { return art::Face(28, 17, false, false, Sign::Bar); }},
        {135, "box_hot", 24, [] { return art::Face(26, 17, true, true, Sign::Box); }},
        {139, "box", 24, [] { return art::Face(26, 17, false, false, Sign::Box); }},
        {141, "next", 24, [] { return art::White(16, 16); }},
        {142, "next_hot", 24, [] { return art::HotSign(16, 16, Sign::Next); }},
        {143, "menu_hot", 24, [] { return art::Face(28, 17, true, false, Sign::Disc); }},
        {144, "menu", 24, [] { return art::Face(28, 17, false, false, Sign::Disc); }},
        {145, "stop", 24, [] { return art::White(16, 16); }},
        {146, "pause_hot", 24, [] { return art::DarkSign(16, 21, Sign::Pause, true); }},
        {147, "pause", 24, [] { return art::DarkSign(16, 21, Sign::Pause, false); }},
        {148, "play_hot", 24, [] { return art::HotSign(16, 16, Sign::Play); }},
        {149, "play", 24, [] { return art::White(16, 16); }},
        {150, "prev_hot", 24, [] { return art::HotSign(16, 16, Sign::Prev); }},
        {151, "prev", 24, [] { return art::White(16, 16); }},
        {152, "stop_hot", 24, [] { return art::HotSign(16, 16, Sign::Stop); }},
        {165, "eq", 24, [] { return art::White(16, 14); }},
        {166, "eq_hot", 24, [] { return art::DarkSign(16, 14, Sign::Bars, true); }},
        {175, "toolbar", 24, [] { return art::Toolbar(); }},
        {181, "emblem", 32, [] { return OverFace(art::Emblem(48)); }},
        {185, "transport_strip", 24, [] { return art::TransportStrip(); }},
        {188, "seek", 24, [] { return art::SeekGroove(false); }},
        {189, "seek_active", 24, [] { return art::SeekGroove(true); }},
        {190, "volume_active", 24, [] { return art::VolumeBars(true); }},
        {191, "volume", 24, [] { return art::VolumeBars(false); }},
        {195, "playlist", 24, [] { return art::PlaylistSkin(); }},
        {197, "add_hot", 24, [] { return art::Face(28, 17, true, false, Sign::Plus); }},
        {198, "add", 24, [] { return art::Face(28, 17, false, false, Sign::Plus); }},
        {199, "del_hot", 24, [] { return art::Face(28, 17, true, true, Sign::Minus); }},
        {200, "del", 24, [] { return art::Face(28, 17, false, false, Sign::Minus); }},
        {201, "list_hot", 24, [] { return art::ListSign(true); }},
        {202, "list", 24, [] { return art::ListSign(false); }},
        {203, "listmenu_hot", 24, [] { return art::Face(28, 17, true, false, Sign::List); }},
        {204, "listmenu", 24, [] { return art::Face(28, 17, false, false, Sign::List); }},
    };
    QDir dir(out);
    // mkpath also creates missing parents and accepts a folder that already exists. If it fails,
    // the writes below fail too and are counted there.
    for (const char* sub : {"bitmaps", "icons", "cursors"})
        dir.mkpath(QString::fromLatin1(sub));
    int failures = 0;
    for (const Output& o : outputs) {
        const QString path =
            out + QStringLiteral("/bitmaps/%1_%2.bmp").arg(o.id).arg(QString::fromLatin1(o.name));
        // A failure is counted and the loop goes on, so that one run names every file that could
        // not be written.
        if (!WriteBmp(o.draw(), o.bitsPerPixel, path)) {
            std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    // Icon 128 in two sizes (256 colours), and cursor 106.
    const struct {
        QImage image;
        const char* file;
    } extras[] = {
        {ToIndexed(art::Emblem(48)), "/icons/128_icon48.png"},
        {ToIndexed(art::Emblem(32)), "/icons/128_icon32.png"},
        {art::DragCursor(), "/cursors/106_drag.png"},
    };
    for (const auto& e : extras)
        if (!e.image.save(out + QString::fromLatin1(e.file), "PNG")) {
            std::fprintf(stderr, "skingen: cannot write %s\n", e.file);
            ++failures;
        }
    // The same emblem for menus and file managers, drawn at each size in full colour: the
    // 256-colour images above are the window's own.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        // arg() fills both %1 markers, so size 16 gives icons/hicolor/16x16/apps. The folder is
        // relative to dir, while path repeats it with OUTDIR in front; both must name the same
        // place.
        const QString sub = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        const QString path = out + QLatin1Char('/') + sub + QStringLiteral("/melodeck.png");
        // save does not create folders, so mkpath goes first, and when it fails the emblem is not
        // drawn at all.
        if (!dir.mkpath(sub) || !art::Emblem(size).save(path, "PNG")) {
            std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    // Any single failure makes the exit code 1, so a build step that runs the tool can stop on it.
    return failures ? 1 : 0;
}
