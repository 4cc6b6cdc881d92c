// The background of a skinned window: its whole bitmap at the window's origin.
#pragma once

#include "platform/ui/Dc.h"

// Draws bitmap resource `bitmapId` at (0, 0) of `dc` at its own size; nothing when the
// bitmap cannot be loaded.
void DrawSkinBackground(CDC& dc, UINT bitmapId);
