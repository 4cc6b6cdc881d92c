// config.cfg: the four settings kept between runs, four text lines in the base directory:
//   WndPosition:x,y   TopMost:n   PlayList:n   PlayMode:u
#pragma once

#include <cstdint>
#include <string>

struct ConfigSettings {
    int x = 200;           // main window's left edge
    int y = 200;           // main window's top edge
    int topMost = 0;       // 1: always on top
    int showPlayList = 1;  // 1: playlist window shown
    uint32_t playMode = 1; // 0 repeat one, 1 sequential, 2 random (written unsigned)
};

// 1 when path names an existing file or folder, else 0.
int FileExists(const std::string& path);

// The file's path: baseDir + "/config.cfg".
std::string ConfigPath(const std::string& baseDir);

// Reads the four lines into settings and returns 1. Returns 0 and sets every setting to
// its default when the file is missing, unreadable or not a regular file, or any line is
// missing, empty or lacks its key. Only the file's first few KiB are read.
int LoadConfig(const std::string& baseDir, ConfigSettings& settings);

// Writes the four lines (CR LF) through a temporary file renamed over the old one, so a
// failed save never leaves a damaged file. A symbolic link is followed only when it is
// the user's own (or root's) and leads to a regular file. False, with errno saying why,
// when nothing was written.
bool SaveConfig(const std::string& baseDir, const ConfigSettings& settings);
// The text SaveConfig writes.
std::string FormatConfig(const ConfigSettings& settings);
