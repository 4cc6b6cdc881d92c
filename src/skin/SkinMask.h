// Transparency masks for the skin controls' bitmaps.
#pragma once

#include "platform/ui/GdiObjects.h"

// A monochrome mask of `image` (w x h): 1 where the image has the colour `transparent`, 0
// elsewhere. The image's transparent pixels are blacked out in place, so drawing the mask
// with SRCAND and then the image with SRCPAINT (on a DC with white background and black
// text) keeps the target where the image is transparent. Null when the mask cannot be made;
// the caller owns the result.
HBITMAP BuildMask(HBITMAP image, int w, int h, COLORREF transparent);
