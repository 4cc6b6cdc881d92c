// skinshot [OUTDIR]: writes main.png (at rest), main_hot.png (every button hot, the seek
// slider at 40 %, the volume at 60 %) and playlist.png, playlist_hot.png into OUTDIR
// (default: the build folder's skinshot/).
#include "SkinShot.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QStringLiteral(MELODECK_BINARY_DIR "/skinshot");
    QDir().mkpath(out);
    skinshot::MainState rest;
    skinshot::MainState hot;
    hot.hot = true, hot.seek = 400, hot.volume = 60, hot.time = "03:25";
    const struct {
        QImage image;
        const char* name;
    } shots[] = {
        {skinshot::MainWindow(rest), "main.png"},
        {skinshot::MainWindow(hot), "main_hot.png"},
        {skinshot::PlaylistWindow(false), "playlist.png"},
        {skinshot::PlaylistWindow(true), "playlist_hot.png"},
    };
    int failures = 0;
    for (const auto& s : shots) {
        const QString path = out + QLatin1Char('/') + QString::fromLatin1(s.name);
        if (s.image.isNull() || !s.image.save(path, "PNG")) {
            std::fprintf(stderr, "skinshot: cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    return failures ? 1 : 0;
}
