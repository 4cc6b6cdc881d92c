// skinshot [OUTDIR]: writes main.png (at rest), main_hot.png (every button hot, the seek
// slider at 40 %, the volume at 60 %) and playlist.png, playlist_hot.png into OUTDIR
// (default: the build folder's skinshot/), and menu.png: the popup menu 157 with its
// "查看(&V)" sub-menu open.
#include "SkinShot.h"

#include "platform/ui/Menu.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <cstdio>

namespace {

// Opens menu 157 with its sub-menu 查看(&V) and the marks the main window sets, takes a
// picture of both popups side by side, and closes them.
QImage MenuPicture() {
    CMenuKit kit;
    if (!kit.LoadMenu(IDR_MENU_MAIN))
        return {};
    kit.CheckMenuItem(ID_MODE_SEQUENTIAL, MF_CHECKED);
    kit.CheckMenuItem(ID_SHOW_PLAYLIST, MF_CHECKED);
    QImage picture;
    QTimer::singleShot(50, [&picture] {
        auto* top = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!top)
            return;
        QKeyEvent v(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
        QApplication::sendEvent(top, &v);
        QTimer::singleShot(50, [top, &picture] {
            auto* sub = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            const QImage a = top->grab().toImage();
            const QImage b = sub && sub != top ? sub->grab().toImage() : QImage();
            picture = QImage(a.width() + b.width() + 8, std::max(a.height(), b.height()),
                             QImage::Format_RGB32);
            picture.fill(QColor(90, 94, 102));
            QPainter p(&picture);
            p.drawImage(0, 0, a);
            if (!b.isNull())
                p.drawImage(a.width() + 8, 0, b);
            p.end();
            for (int i = 0; i < 2; ++i)
                if (QWidget* w = QApplication::activePopupWidget()) {
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(w, &esc);
                }
        });
    });
    kit.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr);
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
        {MenuPicture(), "menu.png"},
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
