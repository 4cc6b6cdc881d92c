// The header encoders put in the first Layer III frame of a file: Xing ("Xing" for variable,
// "Info" for constant bit rate) with its frame count, byte count and seek table, LAME's
// extension of it with the encoder delay and padding (what gapless playback trims), or
// Fraunhofer's VBRI. The frame that carries it holds no audio of the track.
#pragma once

#include "trackinfo/MpegFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mpeg {

struct VbrHeader {
    enum Kind { kNone, kXing, kInfo, kVbri };
    Kind kind = kNone;
    uint32_t frames = 0; // audio frames after the header's own frame; 0 when not given
    uint32_t bytes = 0;  // bytes of the stream; 0 when not given
    bool hasToc = false; // toc[i]: byte position of i % of the time, in 256ths of `bytes`
    unsigned char toc[100] = {};
    bool hasGapless = false; // LAME's encoder delay and padding, in samples per channel
    int encoderDelay = 0;
    int padding = 0;
};

// Reads the header of `frame` (starting at its frame header, `len` bytes of it: at most the
// frame); kind kNone when it carries none. The Xing header follows the side information, with or
// without the CRC before it; VBRI stands 32 bytes after the frame header.
inline VbrHeader ParseVbrHeader(const unsigned char* frame, size_t len) {
    VbrHeader v;
    if (len < 4 || frame[0] != 0xFF || frame[1] < 0xE0 || LayerFromBits((frame[1] >> 1) & 3) != 3)
        return v;
    const bool mpeg1 = ((frame[1] >> 3) & 3) == kMpeg1;
    const bool mono = (frame[3] >> 6) == 3;
    const size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const size_t crc = (frame[1] & 1) ? 0 : 2;
    for (size_t at : {4 + sideInfo, 4 + crc + sideInfo}) {
        if (at + 8 > len)
            continue;
        const unsigned char* p = frame + at;
        const bool xing = std::memcmp(p, "Xing", 4) == 0;
        if (!xing && std::memcmp(p, "Info", 4) != 0)
            continue;
        const uint32_t flags = BigEndian32(p + 4);
        // The fields the flags announce must lie inside the frame; else these are audio bytes.
        const size_t fields =
            4 * (flags & 1) + 2 * (flags & 2) + 25 * (flags & 4) + (flags & 8) / 2;
        if (at + 8 + fields > len)
            return v;
        v.kind = xing ? VbrHeader::kXing : VbrHeader::kInfo;
        size_t field = at + 8;
        if (flags & 1)
            v.frames = BigEndian32(frame + field);
        field += (flags & 1) ? 4 : 0;
        if (flags & 2)
            v.bytes = BigEndian32(frame + field);
        field += (flags & 2) ? 4 : 0;
        if (flags & 4) {
            std::memcpy(v.toc, frame + field, 100);
            v.hasToc = true;
        }
        // LAME writes every field, so its extension stands 120 bytes after "Xing"/"Info":
        // a 9-byte encoder name, then the delay and padding as two 12-bit numbers at 21.
        const size_t lame = at + 120;
        if (lame + 24 <= len && std::memcmp(frame + lame, "LAME", 4) == 0) {
            const unsigned char* d = frame + lame + 21;
            v.encoderDelay = d[0] << 4 | d[1] >> 4;
            v.padding = (d[1] & 0x0F) << 8 | d[2];
            v.hasGapless = true;
        }
        return v;
    }
    const size_t vbri = 4 + 32;
    if (vbri + 18 <= len && std::memcmp(frame + vbri, "VBRI", 4) == 0) {
        v.kind = VbrHeader::kVbri;
        v.bytes = BigEndian32(frame + vbri + 10);
        v.frames = BigEndian32(frame + vbri + 14);
    }
    return v;
}

// The frame count of a Xing/Info or VBRI header; 0 when there is none.
inline uint32_t VbrFrameCount(const unsigned char* frame, size_t len) {
    return ParseVbrHeader(frame, len).frames;
}

} // namespace mpeg
