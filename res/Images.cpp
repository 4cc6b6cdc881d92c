// The skin bitmaps, the icon and the cursor: sizes and depths, and where the embedded
// files are. tools/skingen draws the files; res/CMakeLists.txt embeds them.
#include "platform/ui/Resources.h"
#include "res/ResourceIds.h"

#include <QtGlobal>
#include <iterator>

namespace {

// Describes the skin's images in constant tables and finds them by resource id. The lookups return
// pointers to static entries holding a Qt resource path, not pixels, and each calls EnsureEmbedded
// first, so the path can be opened as soon as a caller has it.
#define MD_BMP(id, name, w, h, bpp)                                                                \
    { id, ":/bitmaps/" #id "_" name ".bmp", w, h, bpp }

// MD_BMP(129, "main", ...) gives the path ":/bitmaps/129_main.bmp". The id must be a literal
// number, since # would turn a constant's name into text rather than its value. Sizes are typed by
// hand and must follow the file.
const BitmapRes kBitmaps[] = {
    MD_BMP(129, "main", 362, 186, 24),        MD_BMP(130, "close_hot", 43, 17, 24),
    MD_BMP(131, "close", 43, 17, 24),         MD_BMP(133, "min_hot", 28, 17, 24),
    MD_BMP(134, "min", 28, 17, 24),           MD_BMP(135, "box_hot", 26, 17, 24),
    MD_BMP(139, "box", 26, 17, 24),           MD_BMP(141, "next", 16, 16, 24),
    MD_BMP(142, "next_hot", 16, 16, 24),      MD_BMP(143, "menu_hot", 28, 17, 24),
    MD_BMP(144, "menu", 28, 17, 24),          MD_BMP(145, "stop", 16, 16, 24),
    MD_BMP(146, "pause_hot", 16, 21, 24),     MD_BMP(147, "pause", 16, 21, 24),
    MD_BMP(148, "play_hot", 16, 16, 24),      MD_BMP(149, "play", 16, 16, 24),
    MD_BMP(150, "prev_hot", 16, 16, 24),      MD_BMP(151, "prev", 16, 16, 24),
    MD_BMP(152, "stop_hot", 16, 16, 24),      MD_BMP(165, "eq", 16, 14, 24),
    MD_BMP(166, "eq_hot", 16, 14, 24),        MD_BMP(175, "toolbar", 368, 16, 24),
    MD_BMP(181, "emblem", 48, 48, 32),        MD_BMP(185, "transport_strip", 362, 22, 24),
    MD_BMP(188, "seek", 270, 7, 24),          MD_BMP(189, "seek_active", 270, 7, 24),
    MD_BMP(190, "volume_active", 68, 13, 24), MD_BMP(191, "volume", 68, 13, 24),
    MD_BMP(195, "playlist", 362, 362, 24),    MD_BMP(197, "add_hot", 28, 17, 24),
    MD_BMP(198, "add", 28, 17, 24),           MD_BMP(199, "del_hot", 28, 17, 24),
    MD_BMP(200, "del", 28, 17, 24),           MD_BMP(201, "list_hot", 16, 14, 24),
    MD_BMP(202, "list", 16, 14, 24),          MD_BMP(203, "listmenu_hot", 28, 17, 24),
    MD_BMP(204, "listmenu", 28, 17, 24),
};

#undef MD_BMP

const char* const kIconFiles[] = {":/icons/128_icon48.png", ":/icons/128_icon32.png"};
const IconRes kIcon = {IDR_MAINFRAME, kIconFiles, std::size(kIconFiles)};

const CursorRes kCursor = {IDCUR_DRAG, ":/cursors/106_drag.png", 8, 15};

} // namespace

namespace res {
const BitmapRes* FindBitmap(UINT id) {
    EnsureEmbedded();
    for (const auto& b : kBitmaps)
        if (b.id == id)
            return &b;
    return nullptr;
}

// The whole table, for callers that walk it; count may be null.
const BitmapRes* Bitmaps(size_t* count) {
    EnsureEmbedded();
    if (count)
        *count = std::size(kBitmaps);
    return kBitmaps;
}

const IconRes* FindIcon(UINT id) {
    EnsureEmbedded();
    return id == kIcon.id ? &kIcon : nullptr;
}

const CursorRes* FindCursor(UINT id) {
    EnsureEmbedded();
    return id == kCursor.id ? &kCursor : nullptr;
}
} // namespace res

// The embedded files of a static library must be registered by name before use.
static void InitSkinResources() {
    // This macro declares a function where it is used, so it cannot stand inside a namespace; that
    // is why the wrapper is global.
    Q_INIT_RESOURCE(skin);
}

void res::EnsureEmbedded() {
    // A static local is initialised once, even with several threads calling, so later calls cost
    // next to nothing. The comma runs the registration and yields true.
    static const bool done = (InitSkinResources(), true);
    (void)done;
}
