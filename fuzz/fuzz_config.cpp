// The config.cfg reader on any file; values read are saved and read back unchanged.
#include "FuzzFile.h"
#include "app/Config.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfile::Write("config.cfg", data, size);
    ConfigSettings s;
    int loaded = LoadConfig(fuzzfile::Folder(), s);
    if (!SaveConfig(fuzzfile::Folder(), s))
        std::abort();
    ConfigSettings back;
    if (LoadConfig(fuzzfile::Folder(), back) != 1)
        std::abort();
    if (back.x != s.x || back.y != s.y || back.topMost != s.topMost ||
        back.showPlayList != s.showPlayList || back.playMode != s.playMode)
        std::abort();
    (void)loaded;
    return 0;
}
