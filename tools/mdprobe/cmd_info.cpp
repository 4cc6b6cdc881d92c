// mdprobe info FILE: the ID3v1 tag and the first MPEG header as CMp3Info reads them.
#include "Command.h"
#include "trackinfo/Mp3Info.h"

#include <cstdio>

// Only a wrong argument count or a file that cannot be opened makes the command fail. A file
// without a tag still prints all its lines and returns 0.
static int RunInfo(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mdprobe info FILE\n");
        return 2;
    }
    CMp3Info info;
    if (!info.Open(argv[1], true)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    bool tag = info.ReadTag();
    info.ReadHeader();
    // Without a tag the texts are printed empty and genre as 0. A tag whose genre byte is 0 prints
    // the same genre line, so this flag is what tells the two apart.
    std::printf("tag=%d\n", tag ? 1 : 0);
    std::printf("title=%s\n", tag ? info.GetTitle().c_str() : "");
    std::printf("artist=%s\n", tag ? info.GetArtist().c_str() : "");
    std::printf("album=%s\n", tag ? info.GetAlbum().c_str() : "");
    std::printf("year=%s\n", tag ? info.GetYear().c_str() : "");
    std::printf("comment=%s\n", tag ? info.GetComment().c_str() : "");
    std::printf("genre=%d\n", tag ? info.GetGenre() : 0);
    std::printf("encoding=%s\n", info.GetEncoding().c_str());
    std::printf("bitrate=%s\n", info.GetBitrate().c_str());
    std::printf("frequency=%s\n", info.GetFrequency().c_str());
    std::printf("channels=%s\n", info.GetChannels().c_str());
    std::printf("seconds=%d\n", info.GetSeconds());
    return 0;
}

MDPROBE_COMMAND(info, "info",
                "FILE  print tag= title= artist= album= year= comment= genre= "
                "encoding= bitrate= frequency= channels= seconds=",
                RunInfo);
