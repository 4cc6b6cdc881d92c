/*
 * Copies a bitmap resource to a DC through a memory DC that gives the bitmap back before both are
 * destroyed.
 */
#include "skin/SkinBackground.h"

void DrawSkinBackground(CDC& dc, UINT bitmapId) {
    CBitmap skin;
    if (!skin.LoadBitmap(bitmapId))
        return;
    BITMAP bm;
    skin.GetBitmap(&bm);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&skin);
    dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}
