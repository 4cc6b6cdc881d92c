#pragma once

#include <cstdint>
#include <string>

// One playlist row (UTF-8 text).
struct TrackItem {
    std::string path;   // absolute; a list's URLs, Windows paths and blank lines as written
    std::string title;  // shown after the row number
    std::string length; // "%d:%02d", "00:00" for an M3U entry without one, or empty
    // The entry's serial number, given by the list when the row is added (from 1, never
    // reused in a run); it stays with the entry wherever the row moves.
    uint64_t id = 0;
};
