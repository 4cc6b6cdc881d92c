// mdprobe decode FILE: the PCM the decoder delivers, as the feeder thread takes it.
#include "Command.h"
#include "engine/Mp3Decoder.h"

#include <cstdio>
#include <memory>
#include <vector>

static int Decode(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mdprobe decode FILE\n");
        return 2;
    }
    auto decoder = std::make_unique<CMp3Decoder>();
    decoder->Open(argv[1]);
    const bool open = decoder->m_bOpen.load() == 1;
    const unsigned rate = open ? decoder->m_Frame.header.samplerate : 0;
    if (open) {
        // Blocks of 1/15 s of 16-bit stereo, as the player queues them.
        std::vector<char> block((rate ? rate : 44100) / 15 * 4);
        while (decoder->m_bEndOfStream.load() == 0) {
            for (unsigned got = 0; got < block.size();)
                got += decoder->FillBuffer(block.data() + got, unsigned(block.size()) - got);
            if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size())
                return 1; // reader went away
        }
        std::fflush(stdout);
    }
    std::fprintf(stderr, "open=%d rate=%u mode=%d duration=%d frames=%d elapsed=%d\n", open ? 1 : 0,
                 rate, open ? int(decoder->m_Frame.header.mode) : 0,
                 int(decoder->m_nDuration.load()), decoder->Frames(),
                 int(decoder->m_nElapsed.load()));
    return open ? 0 : 1;
}

MDPROBE_COMMAND(decode, "decode", "FILE  raw s16le stereo PCM to stdout, summary on stderr",
                Decode);
