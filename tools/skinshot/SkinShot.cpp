/*
 * Builds each picture in memory and returns it as a QImage. Both public functions hand a
 * background id, a size and a button table to Compose, which selects a 32-bit bitmap into a DC and
 * paints from back to front: background, buttons, then, if it was given a state, the sliders and
 * the time. Bitmaps reach the DC through Draw, which loads one resource and frees it again on each
 * call. A bitmap that fails to load is skipped, so the picture still comes back without that
 * piece.
 */
#include "SkinShot.h"

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "res/ResourceIds.h"

namespace skinshot {
namespace {

// Each image has its own key because the two states can differ: the previous button is keyed on
// black when hot and on white at rest.
struct Button {
    int x, y;
    UINT hot;
    COLORREF hotKey;
    UINT normal;
    COLORREF normalKey;
};

constexpr COLORREF kGrey = RGB(179, 179, 179);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The main window's buttons: place, hot image and colour, normal image and colour.
const Button kMainButtons[] = {
    {3, 3, IDB_MENU_HOT, kGrey, IDB_MENU, kGrey},
    {261, 3, IDB_MIN_HOT, kGrey, IDB_MIN, kGrey},
    {289, 3, IDB_BOX_HOT, kGrey, IDB_BOX, kGrey},
    {315, 3, IDB_CLOSE_HOT, kGrey, IDB_CLOSE, kGrey},
    {137, 164, IDB_PREV_HOT, kBlack, IDB_PREV, kWhite},
    {161, 164, IDB_PLAY_HOT, kBlack, IDB_PLAY, kWhite},
    {184, 164, IDB_STOP_HOT, kBlack, IDB_STOP, kWhite},
    {211, 164, IDB_NEXT_HOT, kBlack, IDB_NEXT, kWhite},
    {335, 170, IDB_LIST_HOT, kWhite, IDB_LIST, kWhite},
};

const Button kPlaylistButtons[] = {
    {315, 3, IDB_CLOSE_HOT, kGrey, IDB_CLOSE, kGrey},
    {10, 343, IDB_ADD_HOT, kGrey, IDB_ADD, kGrey},
    {60, 343, IDB_DEL_HOT, kGrey, IDB_DEL, kGrey},
    {110, 343, IDB_LISTMENU_HOT, kGrey, IDB_LISTMENU, kGrey},
};

// Draws bitmap `id` at (x, y): opaque, or through a mask of `key` (the colour of pixel
// (0, 0) when key is 0xFF000000).
void Draw(CDC& dc, UINT id, int x, int y, bool transparent, COLORREF key, int srcX = 0,
          int width = -1) {
    // The caller of LoadBitmapResource owns the bitmap, so each path past the null check must
    // reach DeleteObject.
    HBITMAP image = LoadBitmapResource(id);
    if (!image)
        return;
    const int w = image->image.width(), h = image->image.height();
    if (width < 0)
        width = w - srcX;
    CDC src;
    src.CreateCompatibleDC(&dc);
    HBITMAP oldSrc = src.SelectObject(image);
    if (!transparent) {
        dc.BitBlt(x, y, width, h, &src, srcX, 0, SRCCOPY);
    } else {
        // RGB() leaves the top byte zero, so this marker can't be confused with kBlack. The pixel
        // must be read now, because the masking below turns key pixels black.
        if (key == 0xFF000000)
            key = src.GetPixel(0, 0);
        HBITMAP mask = CreateBitmap(w, h, 1, 1);
        CDC m;
        m.CreateCompatibleDC(&dc);
        HBITMAP oldMask = m.SelectObject(mask);
        src.SetBkColor(key);
        // Copying colour to monochrome sets pixels equal to the source's background colour to 1
        // and all others to 0, so 1 means transparent.
        m.BitBlt(0, 0, w, h, &src, 0, 0, SRCCOPY);
        src.SetTextColor(RGB(255, 255, 255));
        src.SetBkColor(RGB(0, 0, 0));
        // Going back to colour, 0 becomes the text colour and 1 the background colour. With white
        // and black, the AND keeps the image and blackens its key pixels.
        src.BitBlt(0, 0, w, h, &m, 0, 0, SRCAND);
        const COLORREF bk = dc.SetBkColor(RGB(255, 255, 255));
        const COLORREF tx = dc.SetTextColor(RGB(0, 0, 0));
        // The colours are now reversed: the AND keeps the target where the mask is 1 and blackens
        // it under the image, so the OR that follows adds the image unchanged.
        dc.BitBlt(x, y, width, h, &m, srcX, 0, SRCAND);
        dc.BitBlt(x, y, width, h, &src, srcX, 0, SRCPAINT);
        dc.SetBkColor(bk);
        dc.SetTextColor(tx);
        m.SelectObject(oldMask);
        DeleteObject(mask);
    }
    src.SelectObject(oldSrc);
    DeleteObject(image);
}

// A slider: active image left of the position's pixel, channel image right of it.
void Slider(CDC& dc, int x, int y, UINT channel, UINT active, bool transparent, int pos, int min,
            int max, int marginL, int marginR) {
    HBITMAP probe = LoadBitmapResource(channel);
    if (!probe)
        return;
    const int width = probe->image.width();
    DeleteObject(probe);
    const int span = width - marginL - marginR;
    // The fraction is cut, not rounded: width 100, margins 2 and 2, pos 60 of 0..100 give 2 +
    // int(57.6) = 59. max must differ from min, and pos must stay within them, since Draw reads a
    // negative width as the rest of the image.
    const int px = marginL + static_cast<int>(static_cast<double>(pos - min) / (max - min) * span);
    Draw(dc, channel, x + px, y, transparent, 0xFF000000, px, width - px);
    Draw(dc, active, x, y, transparent, 0xFF000000, 0, px);
}

QImage Compose(UINT background, int w, int h, const Button* buttons, size_t count, bool hot,
               const MainState* main) {
    HBITMAP target = CreateBitmap(w, h, 1, 32);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP old = dc.SelectObject(target);
    Draw(dc, background, 0, 0, false, 0);
    for (size_t i = 0; i < count; ++i) {
        const Button& b = buttons[i];
        if (hot)
            Draw(dc, b.hot, b.x, b.y, true, b.hotKey);
        else
            Draw(dc, b.normal, b.x, b.y, true, b.normalKey);
    }
    if (main) {
        Slider(dc, 4, 152, IDB_SEEK, IDB_SEEK_ACTIVE, false, main->seek, 0, 1000, 0, 0);
        Slider(dc, 290, 149, IDB_VOLUME, IDB_VOLUME_ACTIVE, true, main->volume, 0, 100, 2, 2);
        // The elapsed time as the main window draws it.
        LOGFONT lf;
        DefaultGuiFont().GetLogFont(&lf);
        lf.lfHeight = 34, lf.lfWidth = 16, lf.lfWeight = 400, lf.lfCharSet = 0, lf.lfQuality = 100;
        lf.lfFaceName = "Impact";
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* oldFont = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(200, 50, 50));
        dc.TextOut(8, 113, main->time);
        // The font must leave the DC before it is destroyed at the end of this block.
        dc.SelectObject(oldFont);
    }
    dc.SelectObject(old);
    // A deep copy, so the result outlives the bitmap deleted next.
    QImage out = target->image.copy();
    DeleteObject(target);
    return out;
}

} // namespace

QImage MainWindow(const MainState& state) {
    return Compose(IDB_MAIN, 362, 186, kMainButtons, std::size(kMainButtons), state.hot, &state);
}

// The null state leaves out the sliders and the time.
QImage PlaylistWindow(bool hot) {
    return Compose(IDB_PLAYLIST, 362, 362, kPlaylistButtons, std::size(kPlaylistButtons), hot,
                   nullptr);
}

} // namespace skinshot
