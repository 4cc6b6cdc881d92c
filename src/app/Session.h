// session.m3u8: the playlist and the current track kept between runs, beside config.cfg.
//
// An extended M3U list in UTF-8 (the playlist's own list format) with one comment line of
// ours after the header, which other players pass over:
//   #MELODECK-CURRENT:index=3,position=12.345,state=paused
// index: the current track's row counted from 0; position: seconds into it with
// milliseconds; state: playing, paused or stopped. Fields key=value, in any order; unknown
// keys are ignored; a line that does not read leaves no current track (the rows still load).
#pragma once

#include "playlist/PlayList.h"

#include <string>

struct SessionCurrent {
    enum State { kStopped, kPlaying, kPaused };
    int index = -1; // -1: no current track
    double position = 0.0;
    State state = kStopped;
};

// The file's path: baseDir + "/session.m3u8".
std::string SessionPath(const std::string& baseDir);

// The comment line for `current` (without a line end), and its reading: false (and
// `current` left alone) for any other line or one that does not read.
std::string FormatSessionLine(const SessionCurrent& current);
bool ParseSessionLine(const std::string& line, SessionCurrent& current);

// Writes the rows and the current track through a temporary file renamed over the old one
// (links followed as config.cfg's are). False, with errno saying why, when nothing was
// written.
bool WriteSession(const std::string& path, const CPlayList& list, const SessionCurrent& current);
// The text WriteSession writes.
std::string FormatSession(const CPlayList& list, const SessionCurrent& current);

// What reading the file found.
enum class SessionRead {
    kNone,     // no file: nothing to load
    kLoaded,   // rows loaded (maybe none); `current` read (index -1: none, or no such row)
    kSetAside, // damaged or unreadable: renamed to `setAsideAs`; nothing loaded
    kStuck,    // damaged and could not be renamed: nothing loaded, and it must not be
               // overwritten
};

// Reads the file at `path` into an empty list. `load` appends a list's rows as CPlayList::LoadM3U
// does (with the line hook given) and returns what it returns. Only a regular file of at most
// kMaxSessionBytes is read (a link is followed); anything else, and a file that is not an
// M3U list or cannot be read, is set aside under the first free name of path + ".damaged",
// ".damaged.1", ... When the result is not kLoaded, rows `load` added must be dropped.
using SessionLoader = std::function<int(const std::string& path, const CPlayList::LineHook&)>;
SessionRead ReadSession(const std::string& path, const SessionLoader& load, SessionCurrent& current,
                        std::string* setAsideAs = nullptr);

// Far more than any real list (100 000 rows of long paths and titles).
constexpr long long kMaxSessionBytes = 64ll * 1024 * 1024;
