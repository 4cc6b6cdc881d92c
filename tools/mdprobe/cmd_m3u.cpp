// mdprobe m3u-load FILE / m3u-save FILE: the playlist's M3U reader and writer. Rows are
// printed and read as path TAB title TAB length, one per line.
#include "Command.h"
#include "playlist/PlayList.h"

#include <cstdio>
#include <iostream>
#include <string>

static int RunM3uLoad(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mdprobe m3u-load FILE\n");
        return 2;
    }
    CPlayList list;
    // The result is printed before the rows, and whatever the list holds is printed even when it
    // is negative; only a negative result makes the exit status 1.
    int result = list.LoadM3U(argv[1]);
    std::printf("result=%d\n", result);
    for (int i = 0; i < list.GetCount(); ++i)
        std::printf("%s\t%s\t%s\n", list.GetTrackPath(i).c_str(), list.GetTrackTitle(i).c_str(),
                    list.GetTrackLength(i).c_str());
    return result < 0 ? 1 : 0;
}

static int RunM3uSave(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mdprobe m3u-save FILE < rows\n");
        return 2;
    }
    CPlayList list;
    std::string line;
    while (std::getline(std::cin, line)) {
        // getline removes just the line feed, so for CRLF input the carriage return would
        // otherwise end up in the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        TrackItem item;
        // Without a tab this is npos, and the substr below then takes the whole line as the path.
        size_t a = line.find('\t');
        item.path = line.substr(0, a);
        if (a != std::string::npos) {
            // For "a.mp3", "Song" and "3:05" split by tabs, a is 5 and b is 10, so the title is 4
            // characters from 6 and the length starts at 11. Further tabs stay in the length.
            size_t b = line.find('\t', a + 1);
            item.title = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
            if (b != std::string::npos)
                item.length = line.substr(b + 1);
        }
        list.AddItem(item);
    }
    int result = list.SaveM3U(argv[1]);
    std::printf("result=%d\n", result);
    return result < 0 ? 1 : 0;
}

MDPROBE_COMMAND(m3u_load, "m3u-load", "FILE  print result=N, then path<TAB>title<TAB>length rows",
                RunM3uLoad);
MDPROBE_COMMAND(m3u_save, "m3u-save",
                "FILE  save path<TAB>title<TAB>length rows from stdin; print result=N", RunM3uSave);
