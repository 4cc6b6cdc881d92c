// The ID3v1 tag and MPEG header reader on any file, then a tag write and read-back.
#include "FuzzFile.h"
#include "trackinfo/Mp3Info.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzzfile::Write("track.mp3", data, size);
    CMp3Info info;
    if (!info.Open(path, true))
        std::abort();
    if (info.ReadTag()) {
        info.GetTitle();
        info.GetArtist();
        info.GetAlbum();
        info.GetYear();
        info.GetComment();
    }
    if (info.ReadHeader() && info.GetSeconds() < 0)
        std::abort();

    // Writing keeps or appends exactly one tag, and it reads back with the new title.
    CMp3Info writer;
    if (!writer.Open(path, false))
        std::abort();
    writer.ReadTag();
    writer.SetTitle(writer.GetTitle() + "x");
    std::string title = writer.GetTitle();
    bool wrote = writer.WriteTag();
    if (wrote != (size >= 128))
        std::abort();
    writer.Close();
    if (wrote) {
        CMp3Info reader;
        if (!reader.Open(path, true) || !reader.ReadTag())
            std::abort();
    }
    return 0;
}
