// The screens of the desktop, as a window's placement needs them (in place of the
// platform's monitor enumeration).
#pragma once

#include "platform/ui/WinTypes.h"

#include <vector>

struct ScreenAreas {
    CRect area; // the whole screen, in desktop pixels
    CRect work; // the part free of panels and docks
};

// Every screen, the primary one first; empty without a display.
std::vector<ScreenAreas> GetScreenAreas();
