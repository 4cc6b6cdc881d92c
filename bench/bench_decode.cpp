// Decodes a file through CMp3Decoder::FillBuffer, in the player's 1/15 s blocks, until the
// end of the stream; prints the frames and seconds decoded. Used by decoder_speed.sh.
#include "engine/Mp3Decoder.h"

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_decode FILE\n");
        return 2;
    }
    auto decoder = std::make_unique<CMp3Decoder>();
    decoder->Open(argv[1]);
    if (decoder->m_bOpen.load() != 1)
        return 1;
    std::vector<char> block(decoder->m_Frame.header.samplerate / 15 * 4);
    unsigned sum = 0; // keeps the PCM observable
    while (decoder->m_bEndOfStream.load() == 0) {
        decoder->FillBuffer(block.data(), unsigned(block.size()));
        sum += unsigned(block[block.size() / 2]);
    }
    std::printf("frames=%d elapsed=%d check=%u\n", decoder->Frames(),
                int(decoder->m_nElapsed.load()), sum & 0xFF);
    return 0;
}
