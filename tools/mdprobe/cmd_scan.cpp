// mdprobe scan DIR: the tracks a folder scan adds, in order.
#include "Command.h"
#include "playlist/PlayList.h"

#include <cstdio>

static int RunScan(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mdprobe scan DIR\n");
        return 2;
    }
    CPlayList list;
    list.ScanFolder(argv[1]);
    for (int i = 0; i < list.GetCount(); ++i)
        std::printf("%s\n", list.GetTrackPath(i).c_str());
    return 0;
}

MDPROBE_COMMAND(scan, "scan", "DIR  print the paths a folder scan adds", RunScan);
