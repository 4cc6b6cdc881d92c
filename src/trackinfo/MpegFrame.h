// MPEG audio frame facts shared by the decoder's length estimate and the header reader:
// the bitrate and sample-rate tables of ISO/IEC 11172-3 and 13818-3 (with MPEG-2.5), the
// samples a frame holds, and the playing time of a stream.
#pragma once

#include "platform/file/FileIo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace mpeg {

// The header's two version bits: 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5, 1 = reserved.
enum Version : int { kMpeg25 = 0, kReservedVersion = 1, kMpeg2 = 2, kMpeg1 = 3 };

// Layer as a number 1..3 (the header stores 4 - layer; 0 there is reserved).
inline int LayerFromBits(int bits) {
    return bits == 0 ? 0 : 4 - bits;
}

// Bitrate in kbit/s for a bitrate index 0..15: 0 at index 0 (free format), -1 at index 15
// (invalid) and for reserved version or layer.
inline int BitrateKbps(int version, int layer, int index) {
    static const short kTable[5][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1}, // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},    // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1},     // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},    // 2, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},         // 2, II/III
    };
    if (index < 0 || index > 15 || layer < 1 || layer > 3 || version == kReservedVersion ||
        version < 0 || version > 3)
        return -1;
    int row = version == kMpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    return kTable[row][index];
}

// Sample rate in Hz for a sample-rate index 0..3; 0 for index 3 and the reserved version.
inline int SampleRateHz(int version, int index) {
    static const int kBase[3] = {44100, 48000, 32000};
    if (index < 0 || index > 2)
        return 0;
    switch (version) {
    case kMpeg1:
        return kBase[index];
    case kMpeg2:
        return kBase[index] / 2;
    case kMpeg25:
        return kBase[index] / 4;
    default:
        return 0;
    }
}

// PCM samples per channel in one frame.
inline int SamplesPerFrame(int version, int layer) {
    if (layer == 1)
        return 384;
    if (layer == 3 && version != kMpeg1)
        return 576;
    return 1152;
}

// Whole seconds of playing time. With a frame count from a VBR header (Xing/Info or VBRI)
// the time is frames x samples per frame / rate; otherwise the audio bytes (the file
// without tags and junk) at the first frame's bitrate. 0 when the rate or bitrate is
// unknown (free format, reserved values), never a division by zero.
inline uint32_t PlayingSeconds(uint64_t audioBytes, int bitrateBps, int sampleRate, int version,
                               int layer, uint32_t vbrFrames = 0) {
    if (sampleRate <= 0 || layer < 1 || layer > 3)
        return 0;
    if (vbrFrames > 0)
        return uint32_t(uint64_t(vbrFrames) * uint64_t(SamplesPerFrame(version, layer)) /
                        uint64_t(sampleRate));
    if (bitrateBps <= 0)
        return 0;
    return uint32_t(audioBytes * 8u / uint64_t(bitrateBps));
}

inline uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Frame count of the Xing/Info header (after the side information, with or without the
// CRC before it) or the VBRI header (32 bytes after the frame header) that encoders put in
// the first Layer III frame; 0 when there is none. `frame` starts at the frame header.
inline uint32_t VbrFrameCount(const unsigned char* frame, size_t len) {
    if (len < 4 || LayerFromBits((frame[1] >> 1) & 3) != 3)
        return 0;
    const bool mpeg1 = ((frame[1] >> 3) & 3) == kMpeg1;
    const bool mono = (frame[3] >> 6) == 3;
    const size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const size_t crc = (frame[1] & 1) ? 0 : 2;
    for (size_t at : {4 + sideInfo, 4 + crc + sideInfo}) {
        if (at + 12 > len)
            continue;
        const unsigned char* p = frame + at;
        if (std::memcmp(p, "Xing", 4) == 0 || std::memcmp(p, "Info", 4) == 0)
            return (BigEndian32(p + 4) & 1) ? BigEndian32(p + 8) : 0; // flag 1: frame count
    }
    const size_t vbri = 4 + 32;
    if (vbri + 18 <= len && std::memcmp(frame + vbri, "VBRI", 4) == 0)
        return BigEndian32(frame + vbri + 14);
    return 0;
}

// Offset of the first frame sync (0xFF followed by a byte >= 0xE0) at or after `from` in an
// open file, or -1 when the file ends first. Reads in blocks; the result is the one a
// byte-by-byte search gives.
inline int64_t FindFrameSync(int fd, int64_t from) {
    unsigned char block[16384];
    int64_t pos = from;
    bool prevFF = false;
    for (;;) {
        const size_t got = ReadFileAt(fd, block, sizeof block, pos);
        if (got == 0)
            return -1;
        for (size_t i = 0; i < got; ++i) {
            if (prevFF && block[i] >= 0xE0)
                return pos + int64_t(i) - 1;
            prevFF = block[i] == 0xFF;
        }
        pos += int64_t(got);
    }
}

} // namespace mpeg
