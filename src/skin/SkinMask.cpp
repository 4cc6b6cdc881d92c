#include "skin/SkinMask.h"

#include "platform/ui/Dc.h"

HBITMAP BuildMask(HBITMAP image, int w, int h, COLORREF transparent) {
    if (!image || w <= 0 || h <= 0)
        return nullptr;
    HBITMAP mask = CreateBitmap(w, h, 1, 1);
    if (!mask)
        return nullptr;
    CDC imageDc, maskDc;
    imageDc.CreateCompatibleDC(nullptr);
    maskDc.CreateCompatibleDC(nullptr);
    HBITMAP oldImage = imageDc.SelectObject(image);
    HBITMAP oldMask = maskDc.SelectObject(mask);

    // Colour -> monochrome: pixels equal to the source's background colour become 1.
    const COLORREF oldBk = imageDc.SetBkColor(transparent);
    maskDc.BitBlt(0, 0, w, h, &imageDc, 0, 0, SRCCOPY);
    // Monochrome -> colour: 1 bits become the background (black), 0 bits the text (white);
    // ANDed onto the image, the transparent pixels turn black.
    const COLORREF oldText = imageDc.SetTextColor(RGB(255, 255, 255));
    imageDc.SetBkColor(RGB(0, 0, 0));
    imageDc.BitBlt(0, 0, w, h, &maskDc, 0, 0, SRCAND);

    imageDc.SetBkColor(oldBk);
    imageDc.SetTextColor(oldText);
    imageDc.SelectObject(oldImage);
    maskDc.SelectObject(oldMask);
    return mask;
}
