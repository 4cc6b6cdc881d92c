// The program's resources: every bitmap at its size and depth with the pixels the windows
// rely on, every menu's items, every template's controls, the accelerators, toolbar,
// icon, cursor and version data.
#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Resources.h"
#include "res/ResourceIds.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Looks up the program's resources by number and compares them with expected values written out
// here. The bitmap tests decode images through Load and read single pixels, the menu test flattens
// each item array into strings, and the template test passes rows of controls to ExpectTemplate.
// Many ids are given as plain numbers, so a renumbered resource fails even if its constant moves
// along with it. The tests share nothing but the application object that SetUp makes once, and
// they can run in any order.
class ResourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A function-level static runs its initialiser once, at the first test, as Qt allows a
        // single application object. The platform variable must be set before the constructor,
        // which picks the platform plugin. argc and argv are static because Qt keeps referring to
        // them for as long as the object lives.
        static QGuiApplication* app = [] {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "res-test";
            static char* argv[] = {name, nullptr};
            return new QGuiApplication(argc, argv);
        }();
        (void)app;
    }
};

// One expected bitmap: its resource id, its size in pixels and its bits per pixel.
struct BitmapSpec {
    UINT id;
    int w, h, bpp;
};
// This must list the whole set, since the test also compares the number of rows with the program's
// table. A new bitmap needs a row here.
const BitmapSpec kBitmaps[] = {
    {129, 362, 186, 24}, {130, 43, 17, 24},  {131, 43, 17, 24}, {133, 28, 17, 24},
    {134, 28, 17, 24},   {135, 26, 17, 24},  {139, 26, 17, 24}, {141, 16, 16, 24},
    {142, 16, 16, 24},   {143, 28, 17, 24},  {144, 28, 17, 24}, {145, 16, 16, 24},
    {146, 16, 21, 24},   {147, 16, 21, 24},  {148, 16, 16, 24}, {149, 16, 16, 24},
    {150, 16, 16, 24},   {151, 16, 16, 24},  {152, 16, 16, 24}, {165, 16, 14, 24},
    {166, 16, 14, 24},   {175, 368, 16, 24}, {181, 48, 48, 32}, {185, 362, 22, 24},
    {188, 270, 7, 24},   {189, 270, 7, 24},  {190, 68, 13, 24}, {191, 68, 13, 24},
    {195, 362, 362, 24}, {197, 28, 17, 24},  {198, 28, 17, 24}, {199, 28, 17, 24},
    {200, 28, 17, 24},   {201, 16, 14, 24},  {202, 16, 14, 24}, {203, 28, 17, 24},
    {204, 28, 17, 24},
};

// The depth written in the BMP file's header.
int FileDepth(const char* path) {
    QFile f(QString::fromUtf8(path));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // 54 bytes are the 14-byte file header and the 40-byte info header. A shorter file or one
    // without the BM mark gives -1, which matches no expected depth.
    const QByteArray head = f.read(54);
    if (head.size() < 54 || head[0] != 'B' || head[1] != 'M')
        return -1;
    // The depth is a little-endian 16-bit value at offset 28: bytes 0x18 0x00 give 24. The casts
    // keep a byte of 0x80 or more from being sign-extended where char is signed.
    return static_cast<uint8_t>(head[28]) | (static_cast<uint8_t>(head[29]) << 8);
}

TEST_F(ResourceTest, EveryBitmapHasItsSizeAndDepth) {
    size_t count = 0;
    const BitmapRes* all = res::Bitmaps(&count);
    // Equal counts, a successful lookup for each expected row and the check for duplicate ids
    // below together show that the two tables hold the same ids.
    ASSERT_EQ(count, std::size(kBitmaps));
    for (const BitmapSpec& s : kBitmaps) {
        const BitmapRes* r = res::FindBitmap(s.id);
        ASSERT_NE(r, nullptr) << s.id;
        // The file name must begin with the id and an underscore, such as :/bitmaps/129_. The
        // underscore keeps a name that starts with a longer number from matching.
        EXPECT_TRUE(
            QString::fromUtf8(r->file).startsWith(QStringLiteral(":/bitmaps/%1_").arg(s.id)))
            << r->file;
        // The depth is read from the file itself as well as from the loaded bitmap further down,
        // because decoding can change how an image is stored.
        EXPECT_EQ(FileDepth(r->file), s.bpp) << s.id;
        HBITMAP b = LoadBitmapResource(s.id);
        ASSERT_NE(b, nullptr) << s.id;
        BITMAP bm;
        // GetObject returns the number of bytes it filled in, so a full-size result must come
        // before the fields are read.
        ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, s.w) << s.id;
        EXPECT_EQ(bm.bmHeight, s.h) << s.id;
        EXPECT_EQ(bm.bmBitsPixel, s.bpp) << s.id;
        DeleteObject(b);
    }
    std::set<UINT> ids;
    // insert() reports false in .second when the id is already in the set.
    for (size_t i = 0; i < count; ++i)
        EXPECT_TRUE(ids.insert(all[i].id).second) << "duplicate " << all[i].id;
    // An id outside the table must give null from both the lookup and the loader.
    EXPECT_EQ(res::FindBitmap(4242), nullptr);
    EXPECT_EQ(LoadBitmapResource(4242), nullptr);
}

QImage Load(UINT id) {
    HBITMAP b = LoadBitmapResource(id);
    // QImage shares its pixel data by reference count, so this copy stays valid after the bitmap
    // is deleted.
    QImage img = b ? b->image : QImage();
    DeleteObject(b);
    return img;
}

// Compares red, green and blue exactly and masks alpha out. The loops use <= because QRect's
// bottom() and right() are the last row and column inside the area.
bool Has(const QImage& img, QRgb c, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF))
                return true;
    return false;
}

TEST_F(ResourceTest, TransportImagesAreTransparentAtRestAndWholeWhenHot) {
    // The images at rest must be white in all their pixels; the first other pixel ends the test.
    for (UINT id : {IDB_NEXT, IDB_STOP, IDB_PLAY, IDB_PREV, IDB_EQ}) {
        const QImage img = Load(id);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << id << " at " << x << "," << y;
    }
    for (UINT id : {IDB_NEXT_HOT, IDB_STOP_HOT, IDB_PLAY_HOT, IDB_PREV_HOT}) {
        const QImage img = Load(id);
        // Both colours are matched exactly: one pixel of (0, 0, 0) fails the first check, while
        // (1, 0, 0) would not. Redrawn or recompressed art that shifts the red by one step fails
        // the second.
        EXPECT_FALSE(Has(img, qRgb(0, 0, 0), img.rect())) << id << " has pure black";
        EXPECT_TRUE(Has(img, qRgb(240, 62, 48), img.rect())) << id << " has no red sign";
    }
}

TEST_F(ResourceTest, TitleAndPlaylistFacesAreKeyGreyOnlyInTheirBottomCorners) {
    // These faces are drawn with key grey left out, as the playlist window test shows for its
    // buttons. A stray pixel of that grey inside a face would let the skin show through as a hole.
    for (UINT id :
         {130u, 131u, 133u, 134u, 135u, 139u, 143u, 144u, 197u, 198u, 199u, 200u, 203u, 204u}) {
        const QImage img = Load(id);
        int keyed = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xB3B3B3u)
                    continue;
                ++keyed;
                // The corners are 3 x 3 blocks: in a 28 x 17 image, rows 14 to 16 with columns 0
                // to 2 or 25 to 27.
                const bool corner = y >= img.height() - 3 && (x < 3 || x >= img.width() - 3);
                EXPECT_TRUE(corner) << id << " key grey at " << x << "," << y;
            }
        // The two blocks hold 18 pixels. At least 6 must be keyed, so the corners are really cut,
        // and at most 12, so part of each block still belongs to the face.
        EXPECT_GE(keyed, 6) << id;
        EXPECT_LE(keyed, 12) << id;
    }
}

TEST_F(ResourceTest, MainSkinLiesUnderTheControls) {
    const QImage skin = Load(IDB_MAIN);
    const QImage groove = Load(IDB_SEEK);
    // The seek groove is exactly under the seek slider at (4, 152).
    for (int y = 0; y < groove.height(); ++y)
        for (int x = 0; x < groove.width(); ++x)
            ASSERT_EQ(skin.pixel(4 + x, 152 + y), groove.pixel(x, y)) << x << "," << y;
    // Grey transport signs under the transport buttons: brighter pixels than the body
    // around them, all grey (equal channels within a few steps).
    const QPoint buttons[] = {{137, 164}, {161, 164}, {184, 164}, {211, 164}};
    for (const QPoint& b : buttons) {
        int bright = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb c = skin.pixel(b.x() + x, b.y() + y);
                // A grey value above 100 separates the sign from the darker body around it. More
                // than 30 of the 256 pixels must pass, so a few bright specks do not count as a
                // sign.
                if (qGray(c) > 100) {
                    ++bright;
                    // Red and blue may differ by 16 at most: (200, 195, 190) passes with 10, (200,
                    // 180, 170) fails with 30.
                    EXPECT_LE(std::abs(qRed(c) - qBlue(c)), 16) << "not grey at " << b.x() + x;
                }
            }
        EXPECT_GT(bright, 30) << "no sign under the button at " << b.x();
    }
    // The title buttons' faces: the close face at rest is painted under the close button.
    const QImage close = Load(IDB_CLOSE);
    // Samples one pixel: (20, 8) of the close face must equal (335, 11) of the skin, as the button
    // sits at (315, 3).
    EXPECT_EQ(skin.pixel(315 + 20, 3 + 8), close.pixel(20, 8));
    // The display area is black.
    EXPECT_EQ(skin.pixel(100, 60) & 0xFFFFFF, 0u);
    const QImage playlist = Load(IDB_PLAYLIST);
    // In the running window the list covers this white area. The second sample, at row 352, lies
    // below the list in the band that holds the buttons.
    EXPECT_EQ(playlist.pixel(180, 180) & 0xFFFFFF, 0xFFFFFFu); // white list area
    EXPECT_LT(qGray(playlist.pixel(180, 352)), 60);            // dark bottom band
}

TEST_F(ResourceTest, VolumeBarsAreOnPureBlack) {
    for (UINT id : {IDB_VOLUME, IDB_VOLUME_ACTIVE}) {
        const QImage img = Load(id);
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0u);
        // The images are 68 pixels wide, so column 67 is the top right corner.
        EXPECT_EQ(img.pixel(67, 0) & 0xFFFFFF, 0u);
        // Counts the bars along row 12, the bottom row of these 13-pixel-high images. A bar starts
        // at a lit pixel whose left neighbour is black, so black, lit, lit, black, lit counts as
        // two. Testing x == 0 first keeps the lookup from reading column -1.
        int bars = 0;
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, 12) & 0xFFFFFF) != 0 &&
                (x == 0 || (img.pixel(x - 1, 12) & 0xFFFFFF) == 0))
                ++bars;
        EXPECT_EQ(bars, 11) << id;
    }
    // At the same spot near the right end, the active image must be brighter than the normal one.
    EXPECT_GT(qGray(Load(IDB_VOLUME_ACTIVE).pixel(64, 12)), qGray(Load(IDB_VOLUME).pixel(64, 12)));
}

// ---- menus -------------------------------------------------------------------------------

std::vector<std::string> Flatten(const MenuRes* m) {
    // Turns the item array into one string per entry, so that nesting and order can be compared in
    // a single step. A popup opens with its title and is closed by "end"; a command becomes its
    // text, a space and its id, such as "EQ调节(&E) 1023".
    std::vector<std::string> out;
    for (size_t i = 0; i < m->itemCount; ++i) {
        const MenuItemRes& it = m->items[i];
        // An entry of another kind adds no string, so the result comes out shorter than expected
        // and the comparison fails.
        switch (it.kind) {
        case MenuPopup:
            out.push_back(std::string("popup ") + it.text);
            break;
        case MenuEnd:
            out.push_back("end");
            break;
        case MenuSeparator:
            out.push_back("-");
            break;
        case MenuCommand:
            out.push_back(std::string(it.text) + " " + std::to_string(it.id));
            break;
        }
    }
    return out;
}

// The same save label carries id 32798 in menu 159 and 32801 in menu 206, so the program needs
// both ids to lead to the same save. The outer popup of 159 has a single space as its title, hence
// the two spaces after "popup".
TEST_F(ResourceTest, MenusHaveTheirItemsInOrder) {
    const struct {
        UINT id;
        std::vector<std::string> items;
    } menus[] = {
        {157,
         {"popup Main",
          "关于(&A) 32788",
          "popup 播放控制(&C)",
          "播放 (&P) 1007",
          "停止(&S) 1008",
          "上一首(&N) 1006",
          "下一首(&P) 1002",
          "end",
          "popup 播放模式(&M)",
          "单曲循环&S() 32777",
          "顺序(&N) 32776",
          "随机(&R) 32775",
          "end",
          "popup 查看(&V)",
          "EQ调节(&E) 1023",
          "播放列表(&L) 32793",
          "-",
          "总是在最前面(&T) 32787",
          "end",
          "-",
          "退出(&E) 1000",
          "end"}},
        {159,
         {"popup  ", "popup 添加(&A)", "添加文件(&F) 32772", "添加文件夹(&P) 32773", "end",
          "popup 删除(&D)", "删除所选歌曲(&S) 32778", "删除所有歌曲(&A) 32779", "end",
          "popup 列表(&L)", "打开M3U列表(&O) 32799", "保存M3U列表(&S) 32798", "end",
          "文件信息(&I) 32781", "end"}},
        {196, {"popup ADD", "添加文件(&F) 32772", "添加目录(&P) 32773", "end"}},
        {197, {"popup DEL", "删除所选歌曲(&S) 32778", "删除全部歌曲(&A) 32779", "end"}},
        {206, {"popup LIST", "打开M3U列表(&O) 32799", "保存M3U列表(&S) 32801", "end"}},
    };
    for (const auto& m : menus) {
        const MenuRes* r = res::FindMenu(m.id);
        ASSERT_NE(r, nullptr) << m.id;
        EXPECT_EQ(Flatten(r), m.items) << m.id;
    }
    EXPECT_EQ(res::FindMenu(4242), nullptr);
}

TEST_F(ResourceTest, AcceleratorsToolbarVersionIconAndCursor) {
    const AccelTableRes* main = res::FindAccelerators(177);
    ASSERT_NE(main, nullptr);
    // Entries are compared by position, so their order counts. Left and Right each appear twice
    // and differ only in FCONTROL: with Ctrl they send 1006 and 1002, alone they seek. Losing that
    // flag would make the two meanings collide.
    const AccelRes want[] = {{FVIRTKEY | FCONTROL | FNOINVERT, 0x53, 1008},
                             {FVIRTKEY | FCONTROL | FNOINVERT, VK_LEFT, 1006},
                             {FVIRTKEY | FNOINVERT, VK_RETURN, 1007},
                             {FVIRTKEY | FCONTROL | FNOINVERT, VK_RIGHT, 1002},
                             {FVIRTKEY | FNOINVERT, 0x20, ID_PLAY_PAUSE},
                             {FVIRTKEY | FNOINVERT, VK_RIGHT, ID_SEEK_FORWARD},
                             {FVIRTKEY | FNOINVERT, VK_LEFT, ID_SEEK_BACK},
                             {FVIRTKEY | FNOINVERT, VK_HOME, ID_SEEK_START}};
    ASSERT_EQ(main->count, std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(main->entries[i].flags, want[i].flags) << i;
        EXPECT_EQ(main->entries[i].key, want[i].key) << i;
        EXPECT_EQ(main->entries[i].cmd, want[i].cmd) << i;
    }
    // The playlist has a table of its own, in which Enter sends 32791 and not the 1007 of the main
    // table.
    const AccelTableRes* pl = res::FindAccelerators(179);
    ASSERT_NE(pl, nullptr);
    ASSERT_EQ(pl->count, 1u);
    EXPECT_EQ(pl->entries[0].key, VK_RETURN);
    EXPECT_EQ(pl->entries[0].cmd, 32791);

    const ToolbarRes* tb = res::FindToolbar(175);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->version, 1);
    EXPECT_EQ(tb->width, 16);
    EXPECT_EQ(tb->height, 15);
    ASSERT_EQ(tb->count, 1u);
    EXPECT_EQ(tb->items[0], 32789);
    const QImage strip = Load(IDB_TOOLBAR);
    EXPECT_EQ(strip.pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);

    const VersionRes& v = res::Version();
    // Copying the four words into vectors lets one check compare them all and print both sides
    // when it fails.
    EXPECT_EQ(std::vector<WORD>(v.fileVersion, v.fileVersion + 4), (std::vector<WORD>{0, 9, 1, 0}));
    EXPECT_EQ(std::vector<WORD>(v.productVersion, v.productVersion + 4),
              (std::vector<WORD>{0, 9, 1, 0}));
    EXPECT_EQ(v.language, 0x0804);
    EXPECT_EQ(v.codePage, 0x04B0);
    // Returns the value of the first entry with this key. A key that is absent gives "<missing>",
    // which sets it apart from a key stored with an empty value, as the loop over the empty
    // strings below needs.
    auto value = [&](const char* key) -> std::string {
        for (size_t i = 0; i < v.count; ++i)
            if (std::strcmp(v.strings[i].key, key) == 0)
                return v.strings[i].value;
        return "<missing>";
    };
    // The trailing space is part of the stored text.
    EXPECT_EQ(value("FileDescription"), "Melodeck ");
    EXPECT_EQ(value("FileVersion"), "0.9.1.0");
    EXPECT_EQ(value("InternalName"), "Melodeck");
    EXPECT_EQ(value("OriginalFilename"), "Melodeck.EXE");
    EXPECT_EQ(value("ProductName"), "Melodeck 应用程序");
    EXPECT_EQ(value("ProductVersion"), "0.9.1.0");
    for (const char* empty :
         {"Comments", "CompanyName", "LegalTrademarks", "PrivateBuild", "SpecialBuild"})
        EXPECT_EQ(value(empty), "") << empty;
    EXPECT_NE(value("LegalCopyright"), "");
    const std::string manifest = res::Manifest();
    // The manifest is searched for fragments, so its layout may change, but within a fragment the
    // attributes must keep their order and spacing. Version 6 of the common controls is what gives
    // Windows programs themed controls.
    EXPECT_NE(manifest.find("manifestVersion=\"1.0\""), std::string::npos);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos);

    const IconRes* icon = res::FindIcon(128);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->count, 2u);
    // The order is fixed as well: the 48-pixel image comes first, then the 32-pixel one.
    const int sizes[] = {48, 32};
    for (size_t i = 0; i < 2; ++i) {
        const QImage img(QString::fromUtf8(icon->files[i]));
        EXPECT_EQ(img.size(), QSize(sizes[i], sizes[i]));
        // colorCount() is 0 for an image without a palette, so the upper bound alone would accept
        // a true-colour image; the lower bound rules it out.
        EXPECT_LE(img.colorCount(), 256);
        EXPECT_GT(img.colorCount(), 0) << "an indexed image of up to 256 colours";
    }
    const CursorRes* cur = res::FindCursor(106);
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(cur->hotX, 8);
    EXPECT_EQ(cur->hotY, 15);
    const QImage arrow(QString::fromUtf8(cur->file));
    ASSERT_EQ(arrow.size(), QSize(32, 32));
    EXPECT_EQ(arrow.pixel(8, 15), qRgba(255, 255, 255, 255)); // white shaft at the hot spot
    // A point on the same row, away from the arrow, must be fully transparent, which shows that
    // the cursor's mask survived loading.
    EXPECT_EQ(qAlpha(arrow.pixel(25, 15)), 0);
}

// ---- dialog templates ----------------------------------------------------------------------

struct Ctl {
    // Labels share the id -1, so rows cannot be matched by id and are matched by position instead.
    int id;
    const char* cls;
    const char* text;
    // Positions and sizes are in dialog units, which depend on the template's font, and not in
    // pixels.
    short x, y, cx, cy;
    // Compared exactly, except that 0 leaves the item's style unchecked.
    DWORD style;
};

// Checks the header of a template first and then each control against the row at the same index.
// The order of the rows matters, since Windows creates the controls in template order and takes
// the tab order from it.
void ExpectTemplate(UINT id, DWORD style, const char* caption, const char* font, int points,
                    short cx, short cy, const std::vector<Ctl>& controls) {
    const DialogTemplate* t = res::FindDialog(id);
    ASSERT_NE(t, nullptr) << id;
    EXPECT_EQ(t->style, style) << id;
    EXPECT_STREQ(t->caption, caption) << id;
    EXPECT_STREQ(t->fontFace, font) << id;
    EXPECT_EQ(t->pointSize, points) << id;
    EXPECT_EQ(t->cx, cx) << id;
    EXPECT_EQ(t->cy, cy) << id;
    // Must hold before the loop, which indexes the template's items by the number of expected
    // rows.
    ASSERT_EQ(t->itemCount, controls.size()) << id;
    for (size_t i = 0; i < controls.size(); ++i) {
        const DialogItem& it = t->items[i];
        const Ctl& c = controls[i];
        EXPECT_EQ(it.id, c.id) << id << " item " << i;
        EXPECT_STREQ(it.cls, c.cls) << id << " item " << i;
        // EXPECT_STREQ compares the characters and treats null and "" as different, so a control
        // without text must hold an empty string.
        EXPECT_STREQ(it.text, c.text) << id << " item " << i;
        EXPECT_EQ(it.x, c.x) << id << " item " << i;
        EXPECT_EQ(it.y, c.y) << id << " item " << i;
        EXPECT_EQ(it.cx, c.cx) << id << " item " << i;
        EXPECT_EQ(it.cy, c.cy) << id << " item " << i;
        if (c.style) {
            EXPECT_EQ(it.style, c.style) << id << " item " << i;
        }
    }
}

// The base style of the push buttons. Since styles are compared exactly, WS_TABSTOP is added in
// just those rows whose control has it.
constexpr DWORD kPush = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;

TEST_F(ResourceTest, TemplatesHaveTheirControls) {
    // The main window's template. Button 1023 lacks WS_VISIBLE, so it starts hidden, unlike the
    // other controls.
    ExpectTemplate(
        102, 0x90000040, "", "宋体", 9, 287, 173,
        {{1040, "static", "", 20, 36, 234, 61, WS_CHILD | WS_VISIBLE | WS_GROUP},
         {1000, "button", "", 227, 2, 24, 12, kPush},
         {1003, "button", "", 199, 2, 24, 12, kPush},
         {1004, "button", "MIN", 169, 2, 24, 12, kPush},
         {1001, "button", "MENU", 0, 1, 24, 13, kPush},
         {1002, "button", "NEXT", 159, 137, 20, 14, kPush},
         {1006, "button", "PREV", 83, 137, 20, 14, kPush},
         {1007, "button", "PLAY", 107, 137, 20, 14, kPush},
         {1008, "button", "STOP", 133, 137, 20, 14, kPush},
         {1023, "button", "EQ", 17, 155, 21, 12, WS_CHILD | BS_PUSHBUTTON},
         {1038, "static", "", 20, 119, 180, 5, WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_NOTIFY},
         {1021, "static", "", 219, 115, 45, 9,
          WS_CHILD | WS_VISIBLE | WS_GROUP | SS_BITMAP | SS_NOTIFY},
         {32793, "button", "LIST", 231, 153, 25, 11, kPush}});
    // ExpectTemplate covers neither extended styles nor image ids, so these are checked on their
    // own. WS_EX_APPWINDOW gives the window a taskbar button.
    EXPECT_EQ(res::FindDialog(102)->exStyle, WS_EX_APPWINDOW);
    // Items 10 and 11 are the bitmap controls 1038 and 1021 in the rows above; a control inserted
    // before them shifts both indexes.
    EXPECT_EQ(res::FindDialog(102)->items[10].imageId, 188u);
    EXPECT_EQ(res::FindDialog(102)->items[11].imageId, 191u);

    // The playlist window's template. Buttons 1003 and 1004 lack WS_VISIBLE and so start hidden.
    ExpectTemplate(194, 0x80000040, "", "宋体", 9, 251, 244,
                   {{1010, "listbox", "", 29, 33, 171, 145, 0x50210911},
                    {1000, "button", "", 215, 8, 24, 12, kPush},
                    {1003, "button", "", 187, 8, 24, 12, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON},
                    {1004, "button", "MIN", 157, 8, 24, 12, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON},
                    {1043, "button", "+", 75, 220, 30, 16, kPush},
                    {1044, "button", "-", 116, 220, 30, 16, kPush},
                    {1045, "button", "List", 164, 221, 30, 16, kPush}});

    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    // Used for the file path and the five audio properties, which can be read and copied but not
    // typed over; the five tag fields use the editable style.
    const DWORD ro = edit | ES_READONLY;
    const DWORD btn = kPush | WS_TABSTOP;
    const DWORD label = WS_CHILD | WS_VISIBLE;
    // Ids need to be unique within one dialog only: 1021 and 1023 are edit fields here but a
    // picture and a button in template 102. Ids 1 and 2 are the standard OK and Cancel commands,
    // here labelled as save and cancel.
    ExpectTemplate(160, 0x80C800C0, "文件信息", "宋体", 10, 291, 175,
                   {{1012, "edit", "", 47, 6, 231, 12, ro},
                    {1013, "edit", "", 42, 27, 109, 12, edit},
                    {1014, "edit", "", 42, 49, 109, 12, edit},
                    {1015, "edit", "", 42, 93, 109, 12, edit},
                    {1016, "edit", "", 42, 71, 109, 12, edit},
                    {1017, "edit", "", 42, 115, 109, 32, edit},
                    {1, "button", "保存", 72, 161, 42, 14, btn},
                    {2, "button", "取消", 124, 161, 42, 14, btn},
                    {3, "button", "删除信息", 176, 161, 42, 14, btn},
                    {-1, "static", "文件地址：", 6, 10, 39, 8, label},
                    {-1, "static", "标  题：", 9, 31, 30, 8, label},
                    {-1, "static", "艺术家：", 9, 52, 30, 8, label},
                    {-1, "static", "年  代：", 9, 94, 30, 8, label},
                    {-1, "static", "专  辑：", 9, 73, 30, 8, label},
                    {-1, "static", "备  注：", 9, 115, 30, 8, label},
                    {1019, "edit", "", 211, 27, 69, 12, ro},
                    {1020, "edit", "", 211, 49, 69, 12, ro},
                    {1021, "edit", "", 211, 93, 69, 12, ro},
                    {1022, "edit", "", 211, 71, 69, 12, ro},
                    {1023, "edit", "", 211, 115, 69, 12, ro},
                    {-1, "static", "编  码：", 176, 29, 30, 8, label},
                    {-1, "static", "声  道：", 176, 51, 30, 8, label},
                    {-1, "static", "比特率：", 176, 95, 30, 8, label},
                    {-1, "static", "频  率：", 176, 73, 30, 8, label},
                    {-1, "static", "长  度：", 176, 117, 30, 8, label}});

    // Built up piece by piece in the template's own order: the two buttons, the sliders, the
    // checkbox, the reset button and the labels.
    std::vector<Ctl> eq = {
        {1, "button", "OK", 59, 142, 37, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {2, "button", "Cancel", 115, 142, 37, 12, btn}};
    // The slider ids do not run from left to right: 1026 stands at 74 over the 1kHz label and 1027
    // at 52 over 500Hz, and likewise 1028 is over 4kHz and 1029 over 2kHz. Code that goes from an
    // id to a band must follow this order.
    const short sliderX[] = {8, 30, 74, 52, 118, 96, 140, 162};
    for (int i = 0; i < 8; ++i)
        eq.push_back(
            {1024 + i, "msctls_trackbar32", "Slider1", sliderX[i], 18, 13, 106, 0x5001001A});
    eq.push_back({1032, "button", "EQ ON/OFF", 7, 5, 56, 13,
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX});
    eq.push_back({1035, "button", "Rest", 62, 4, 28, 12, btn});
    // Listed in template order and not by frequency, so 500Hz comes before 250Hz. The label's
    // height of 8 and id of -1 are filled in by the loop.
    const struct {
        const char* text;
        short x, y, cx;
    } eqLabels[] = {{"+12dB", 182, 21, 24}, {"-12dB", 182, 116, 24}, {"0dB", 182, 67, 15},
                    {"100Hz", 5, 124, 20},  {"500Hz", 51, 124, 20},  {"250Hz", 29, 124, 20},
                    {"1kHz", 74, 124, 20},  {"2kHz", 96, 124, 20},   {"8kHz", 140, 124, 20},
                    {"4kHz", 118, 124, 20}, {"16kHz", 161, 124, 20}};
    for (const auto& l : eqLabels)
        eq.push_back({-1, "static", l.text, l.x, l.y, l.cx, 8, label});
    ExpectTemplate(163, 0x80C800C0, "EQ", "宋体", 10, 209, 154, eq);

    const DialogTemplate* about = res::FindDialog(180);
    ASSERT_NE(about, nullptr);
    // Two texts are taken from the template itself, so for those items the call checks the place,
    // size and style but not the wording.
    ExpectTemplate(180, 0x80C800C0, "关于", "宋体", 10, 155, 90,
                   {{1047, "static", about->items[0].text, 28, 58, 107, 8, label},
                    {-1, "static", "Melodeck 0.91 Demo", 55, 15, 84, 9, label},
                    {-1, "static", about->items[2].text, 32, 72, 102, 8, label},
                    {-1, "static", "2009.5.7", 64, 28, 46, 8, label},
                    {-1, "static", "", 20, 10, 27, 30, WS_CHILD | WS_VISIBLE | SS_BITMAP}});
    // rfind with start position 0 can match only at the beginning, which makes this a test for the
    // prefix.
    EXPECT_EQ(std::string(about->items[0].text).rfind("e-mail:", 0), 0u);
    EXPECT_EQ(about->items[4].imageId, 181u);
    EXPECT_EQ(about->items[4].exStyle, 0x30u);

    // The empty list demands a template without controls.
    ExpectTemplate(186, WS_POPUP | DS_SETFONT, "", "System", 10, 154, 18, {});
    EXPECT_EQ(res::FindDialog(4242), nullptr);
}

} // namespace
