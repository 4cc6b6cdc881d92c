// Where the main window goes at start when config.cfg puts it off every screen (a monitor
// unplugged since, a hand-edited position): onto the nearest screen, so that its title
// strip can be grabbed again.
#pragma once

#include "platform/ui/Screens.h"

#include <vector>

namespace placement {

// The title strip's height, and how much of it a screen must show for the user to grab it.
constexpr int kTitleHeight = 24;
constexpr int kGrabWidth = 40;
constexpr int kGrabHeight = kTitleHeight / 2;

// `window` unchanged while some screen shows a grabbable part of its title strip (or
// there is no screen); otherwise moved, at its size, into the work area of the screen
// nearest its title strip, as close to where it was as fits.
CRect OntoScreens(const CRect& window, const std::vector<ScreenAreas>& screens);

} // namespace placement
