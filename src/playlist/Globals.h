// Process-wide playback state shared by the playlist, the main window and the player
// logic. All of it belongs to the user-interface thread.
#pragma once

#include <string>
#include <vector>

// Full paths of the playlist's tracks: entry i is the path of row i.
extern std::vector<std::string> g_arrPlayList;
// Path and index of the current track.
extern std::string g_strCurrentFile;
extern int g_nCurrentIndex;
// Play order: 0 repeat one, 1 sequential, 2 random.
extern int g_nPlayMode;
// Flags holding 0 or 1.
extern int g_bPlaying;
extern int g_bFading;
extern int g_bInfoDlgOpen;
// The working directory at start; holds config.cfg.
extern std::string g_strBaseDir;

// Every value above back to what it holds when the program starts.
void ResetPlaybackGlobals();
