// The M3U reader on any file, then a save and a second load of what was read.
#include "FuzzFile.h"
#include "playlist/Globals.h"
#include "playlist/PlayList.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_arrPlayList.clear();
    std::string path = fuzzfile::Write("in.m3u", data, size);
    CPlayList list;
    int n = list.LoadM3U(path);
    if (n < -1 || (n >= 0 && n != list.GetCount()) ||
        g_arrPlayList.size() != size_t(list.GetCount()))
        std::abort();
    for (int i = 0; i < list.GetCount(); ++i) {
        list.GetDisplayText(i);
        list.GetTrackSeconds(i);
    }
    // A path holding a line break cannot be written as one line: the save leaves it out.
    std::vector<std::string> kept;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetTrackPath(i).find_first_of("\r\n") == std::string::npos)
            kept.push_back(list.GetTrackPath(i));
    std::string out = fuzzfile::Folder() + "/out.m3u";
    if (list.SaveM3U(out) != int(kept.size()))
        std::abort();
    g_arrPlayList.clear();
    CPlayList back;
    if (back.LoadM3U(out) != int(kept.size()))
        std::abort();
    for (size_t i = 0; i < kept.size(); ++i)
        if (back.GetTrackPath(int(i)) != kept[i])
            std::abort();
    return 0;
}
