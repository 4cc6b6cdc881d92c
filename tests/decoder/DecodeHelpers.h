// Helpers of the decoder tests: decoding a file to its end through CMp3Decoder, and the
// PCM of an independent decoder (mpg123) for comparison.
#pragma once

#include "engine/Mp3Decoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dectest {

std::string Fixture(const std::string& name); // tests/fixtures/mp3/<name>

struct Decoded {
    bool open = false;
    unsigned rate = 0;
    int mode = 0;
    int frames = 0;
    int duration = 0;
    int elapsed = 0;
    bool endOfStream = false;
    int shortFills = 0; // FillBuffer calls that came back early (a step gave up)
    uint32_t vbrFrames = 0;
    uint64_t total = 0; // samples per channel after the encoder's delay and padding; 0: all
    uint32_t audioStart = 0, junk = 0;
    std::vector<int16_t> pcm; // interleaved stereo, everything FillBuffer delivered
};

// Opens `path` and calls FillBuffer in blocks of `blockBytes` (0: 1/15 s of the file's
// rate) until the end-of-stream flag; at most `maxBlocks` calls (then endOfStream stays
// false, and the caller's check fails instead of hanging).
Decoded DecodeFile(const std::string& path, unsigned blockBytes = 0, int maxBlocks = 20000);

// mpg123's decoding (mono duplicated) as interleaved stereo, with or without its trimming of
// the encoder's delay and padding.
std::vector<int16_t> Mpg123(const std::string& path, bool gapless = false);

std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// A fresh directory under the test's temporary folder, removed by the destructor.
struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
    std::string File(const std::string& name) const { return path + "/" + name; }
};

// PSNR in dB of `got` against `ref` over their first `count` values.
double Psnr(const int16_t* got, const int16_t* ref, size_t count, int* maxDiff = nullptr);

} // namespace dectest
