/*
 * Holds the shared playback state; the reset repeats the starting values, so change both together.
 */
#include "playlist/Globals.h"

std::vector<std::string> g_arrPlayList;
std::string g_strCurrentFile;
int g_nCurrentIndex = 0;
int g_nPlayMode = 1;
int g_bPlaying = 0;
int g_bFading = 0;
int g_bInfoDlgOpen = 0;
std::string g_strBaseDir;

void ResetPlaybackGlobals() {
    // A CPlayList keeps its own rows, which then no longer match this list.
    g_arrPlayList.clear();
    g_strCurrentFile.clear();
    g_nCurrentIndex = 0;
    g_nPlayMode = 1;
    g_bPlaying = 0;
    g_bFading = 0;
    g_bInfoDlgOpen = 0;
    g_strBaseDir.clear();
}
