// Runs the skinshot tool and checks its pictures against the skin bitmaps: the windows'
// skins as the controls put them together.
#include "platform/ui/GdiObjects.h"
#include "res/ResourceIds.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

QImage Bitmap(UINT id) {
    HBITMAP b = LoadBitmapResource(id);
    QImage img = b ? b->image.copy() : QImage();
    DeleteObject(b);
    return img;
}

TEST(SkinShotTest, RendersBothWindowsWithTheirControls) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "skinshot-test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string cmd = std::string(MELODECK_BINARY_DIR "/tools/skinshot/skinshot '") +
                            dir.path().toStdString() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const QImage rest(dir.filePath(QStringLiteral("main.png")));
    const QImage hot(dir.filePath(QStringLiteral("main_hot.png")));
    const QImage list(dir.filePath(QStringLiteral("playlist.png")));
    const QImage listHot(dir.filePath(QStringLiteral("playlist_hot.png")));
    ASSERT_EQ(rest.size(), QSize(362, 186));
    ASSERT_EQ(hot.size(), QSize(362, 186));
    ASSERT_EQ(list.size(), QSize(362, 362));
    ASSERT_EQ(listHot.size(), QSize(362, 362));
    // The menu picture: both popups, in the kit's dark colours.
    const QImage menu(dir.filePath(QStringLiteral("menu.png")));
    ASSERT_FALSE(menu.isNull());
    EXPECT_GT(menu.width(), 150);
    EXPECT_GT(menu.height(), 80);
    EXPECT_LT(qGray(menu.pixel(20, menu.height() - 10)), 80);

    const QImage skin = Bitmap(IDB_MAIN);
    const QImage playHot = Bitmap(IDB_PLAY_HOT);
    const QImage closeHot = Bitmap(IDB_CLOSE_HOT);
    // At rest the transport buttons are transparent: the skin's grey signs show.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(rest.pixel(161 + x, 164 + y), skin.pixel(161 + x, 164 + y)) << x << "," << y;
            ASSERT_EQ(hot.pixel(161 + x, 164 + y), playHot.pixel(x, y)) << x << "," << y;
        }
    // The hot close face covers its place except its grey bottom corners.
    EXPECT_EQ(hot.pixel(315 + 20, 3 + 8), closeHot.pixel(20, 8));
    EXPECT_EQ(hot.pixel(315, 3 + 16), skin.pixel(315, 3 + 16));
    // The seek slider: all channel at rest, the blue active image left of 40 % when hot.
    const QImage seekActive = Bitmap(IDB_SEEK_ACTIVE);
    const QImage seek = Bitmap(IDB_SEEK);
    EXPECT_EQ(rest.pixel(4 + 10, 152 + 3), seek.pixel(10, 3));
    EXPECT_EQ(hot.pixel(4 + 10, 152 + 3), seekActive.pixel(10, 3));
    EXPECT_EQ(hot.pixel(4 + 107, 152 + 3), seekActive.pixel(107, 3));
    EXPECT_EQ(hot.pixel(4 + 108, 152 + 3), seek.pixel(108, 3));
    // The volume slider's black is transparent: the skin shows between the bars.
    EXPECT_EQ(rest.pixel(290 + 0, 149 + 0), skin.pixel(290, 149));
    // The time text is drawn in red at (8, 113).
    bool red = false;
    for (int y = 113; y < 147 && !red; ++y)
        for (int x = 8; x < 98 && !red; ++x)
            red = qRed(rest.pixel(x, y)) > 150 && qGreen(rest.pixel(x, y)) < 90;
    EXPECT_TRUE(red);
    // The playlist window: its skin with the buttons' faces.
    const QImage plSkin = Bitmap(IDB_PLAYLIST);
    const QImage addHot = Bitmap(IDB_ADD_HOT);
    EXPECT_EQ(list.pixel(180, 180), plSkin.pixel(180, 180));
    EXPECT_EQ(listHot.pixel(10 + 14, 343 + 8), addHot.pixel(14, 8));
}

} // namespace
