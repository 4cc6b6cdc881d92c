#pragma once

#include <string>

// One playlist row (UTF-8 text).
struct TrackItem {
    std::string path;   // absolute; a list's URLs, Windows paths and blank lines as written
    std::string title;  // shown after the row number
    std::string length; // "%d:%02d", "00:00" for an M3U entry without one, or empty
};
