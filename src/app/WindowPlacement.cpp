#include "app/WindowPlacement.h"

#include <algorithm>
#include <climits>

namespace placement {

namespace {

// The gap between two rectangles along one axis (0 when they overlap on it).
long long Gap(int aLow, int aHigh, int bLow, int bHigh) {
    return std::max({0LL, (long long)bLow - aHigh, (long long)aLow - bHigh});
}

// Fits [low, low + size) into [from, to): as near as it can stay, the start first.
int Fit(int low, int size, int from, int to) {
    return std::max(from, std::min(low, to - size));
}

} // namespace

CRect OntoScreens(const CRect& window, const std::vector<ScreenAreas>& screens) {
    const CRect title(window.left, window.top, window.right, window.top + kTitleHeight);
    const ScreenAreas* nearest = nullptr;
    long long best = LLONG_MAX;
    for (const ScreenAreas& s : screens) {
        const long long w =
            (long long)std::min(title.right, s.area.right) - std::max(title.left, s.area.left);
        const long long h =
            (long long)std::min(title.bottom, s.area.bottom) - std::max(title.top, s.area.top);
        if (w >= kGrabWidth && h >= kGrabHeight)
            return window;
        const long long dx = Gap(title.left, title.right, s.area.left, s.area.right);
        const long long dy = Gap(title.top, title.bottom, s.area.top, s.area.bottom);
        if (dx * dx + dy * dy < best)
            best = dx * dx + dy * dy, nearest = &s;
    }
    if (!nearest)
        return window;
    const int x = Fit(window.left, window.Width(), nearest->work.left, nearest->work.right);
    const int y = Fit(window.top, window.Height(), nearest->work.top, nearest->work.bottom);
    return CRect(x, y, x + window.Width(), y + window.Height());
}

} // namespace placement
