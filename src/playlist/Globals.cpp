#include "playlist/Globals.h"

std::vector<std::string> g_arrPlayList;
std::string g_strCurrentFile;
int g_nCurrentIndex = 0;
int g_nPlayMode = 1;
int g_bPlaying = 0;
int g_bFading = 0;
int g_bInfoDlgOpen = 0;
std::string g_strBaseDir;
