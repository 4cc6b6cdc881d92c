// mdprobe settag FILE key=value...: sets ID3v1 fields and writes the tag. Fields not
// named keep the bytes the tag already had.
#include "Command.h"
#include "trackinfo/Mp3Info.h"

#include <cstdio>
#include <cstring>
#include <string>

// Exit codes are 2 for a wrong command line and 1 for a file that cannot be opened or written.
// WriteTag is called only after the loop has accepted every argument, so an unknown field in the
// last place stops the run before it.
static int RunSetTag(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mdprobe settag FILE title=... artist=... album=... "
                             "year=... comment=...\n");
        return 2;
    }
    CMp3Info info;
    if (!info.Open(argv[1], false)) {
        std::fprintf(stderr, "cannot open %s for writing\n", argv[1]);
        return 1;
    }
    // Comes before the setters, so that they are applied on top of what the file already holds and
    // not the other way round.
    info.ReadTag();
    for (int i = 2; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq) {
            std::fprintf(stderr, "not key=value: %s\n", argv[i]);
            return 2;
        }
        // Splits at the first '=' only: "title=a=b" gives the key "title" and the value "a=b", and
        // "title=" gives an empty value.
        std::string key(argv[i], size_t(eq - argv[i]));
        std::string value = eq + 1;
        if (key == "title")
            info.SetTitle(value);
        else if (key == "artist")
            info.SetArtist(value);
        else if (key == "album")
            info.SetAlbum(value);
        else if (key == "year")
            info.SetYear(value);
        else if (key == "comment")
            info.SetComment(value);
        else {
            std::fprintf(stderr, "unknown field: %s\n", key.c_str());
            return 2;
        }
    }
    if (!info.WriteTag()) {
        std::fprintf(stderr, "cannot write the tag of %s\n", argv[1]);
        return 1;
    }
    info.Close();
    return 0;
}

MDPROBE_COMMAND(settag, "settag",
                "FILE title=... artist=... album=... year=... comment=...  write the ID3v1 tag",
                RunSetTag);
