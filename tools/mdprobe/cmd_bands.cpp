// mdprobe bands: band values of 128-sample blocks, analysed as the decoder configures it.
#include "Command.h"
#include "spectrum/SpectrumAnalyzer.h"

#include <cstdint>
#include <cstdio>

static int Bands(int argc, char** /*argv*/) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: mdprobe bands < PCM\n");
        return 2;
    }
    CSpectrumAnalyzer analyzer;
    analyzer.Configure(1, 10.0, 1, 1.2);
    unsigned char raw[256];
    double block[128];
    int bands[64];
    // Only full blocks are analysed; up to 255 leftover bytes at the end of the input are dropped
    // without output.
    while (std::fread(raw, 1, sizeof raw, stdin) == sizeof raw) {
        // Each sample is assembled low byte first, whatever the host's byte order, then made
        // signed: FF FF gives 65535, which becomes -1.
        for (int j = 0; j < 128; ++j)
            block[j] = double(int16_t(uint16_t(raw[2 * j] | raw[2 * j + 1] << 8)));
        analyzer.Process(block);
        // The upper band index is inclusive: 0 to 42 makes 43 values.
        analyzer.GetBands(0, 42, bands);
        for (int i = 0; i <= 42; ++i)
            std::printf(i ? " %d" : "%d", bands[i]);
        std::printf("\n");
    }
    return 0;
}

MDPROBE_COMMAND(bands, "bands", "< PCM  43 band values per block of 128 s16le samples from stdin",
                Bands);
