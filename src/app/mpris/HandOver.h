// A second start of the program while the first one runs hands its files over on the
// session bus (io.github.melodeck.Open.OpenFiles on the player's object), or, given none,
// has the running player show its windows (org.mpris.MediaPlayer2.Raise), and ends.
//
// Plain libdbus, no Qt: the melodeck command calls these before any of the player's libraries are
// loaded, so a second start costs a few milliseconds of CPU rather than a player's start.
#pragma once

#include <string>
#include <vector>

// Sends `files` (absolute paths, in order) to the running player. Waits up to `boundMs`
// for it to take the bus name (it may still be starting) and to answer. False, silently,
// without a session bus, when no player answers in time, or when it refuses.
bool HandOverFiles(const std::vector<std::string>& files, int boundMs = 3000);

// Asks the running player to show its windows, as its tray icon does. False, silently,
// without a session bus or when no player answers within `boundMs`.
bool RaiseRunningPlayer(int boundMs = 3000);
