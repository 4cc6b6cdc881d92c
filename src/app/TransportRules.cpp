/*
 * Does the small calculations behind playback control: the row to play next, and the values and
 * text for volume, elapsed time and seeking. Only the random generator keeps state between calls;
 * StepIndex takes its random numbers through a callback.
 */
#include "app/TransportRules.h"

#include "engine/MediaVolume.h"
#include "playlist/AsciiCase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace transport {

int StepIndex(int mode, int current, int count, bool forward, const std::function<int()>& draw,
              bool removed) {
    if (count <= 0)
        return 0;
    int index = current;
    if (mode == kSequential)
        index += forward ? (removed ? 0 : 1) : -1;
    else if (mode == kRandom)
        index = draw() % count;
    // With the last of 5 rows removed, `current` and `count` are both 4: Next stays at 4 and wraps
    // to 0 here, while Previous steps to 3.
    if (index >= count)
        return forward ? 0 : count - 1;
    if (index < 0)
        return forward ? 0 : count - 1;
    return index;
}

RandomDraw::RandomDraw() {
    std::random_device entropy;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::seed_seq seed{entropy(), entropy(), static_cast<unsigned>(now),
                       static_cast<unsigned>(static_cast<unsigned long long>(now) >> 32)};
    m_engine.seed(seed);
}

int RandomDraw::operator()() {
    // Keeping 31 bits makes the result non-negative, which `draw() % count` needs to give a valid
    // row.
    return static_cast<int>(m_engine() & 0x7FFFFFFFu);
}

bool SelectionFollows(const std::vector<int>& selected, int previousRow) {
    return selected.empty() || (selected.size() == 1 && selected.front() == previousRow);
}

long MediaVolume(int position) {
    return MediaVolumeOfLevel(position);
}

std::string FormatElapsed(long long seconds) {
    if (seconds < 0)
        seconds = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

bool IsMp3Path(const std::string& path) {
    // The part from the last '.' on can only be ".mp3" when the path ends so.
    return EndsWithIgnoringCase(path, ".MP3");
}

int SeekPosition(double elapsed, double total) {
    // The negated comparisons make NaN give 0 too.
    if (!(total > 0) || !(elapsed > 0))
        return 0;
    const double v = std::trunc(elapsed * 1000.0 / total);
    // The cap comes before the cast because converting a double too large for int is undefined.
    return v >= 1000 ? 1000 : int(v);
}

} // namespace transport
