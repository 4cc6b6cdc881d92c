// MPEG audio frame facts shared by the decoder and the header reader: the bitrate and
// sample-rate tables of ISO/IEC 11172-3 and 13818-3 (with MPEG-2.5), the samples and bytes
// a frame holds, where the audio of a file begins (past its ID3v2 tags, at the first frame
// sync), and the playing time of a stream.
#pragma once

#include "platform/file/FileIo.h"

#include <algorithm>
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

// Bytes of one frame with its padding; 0 when the frame has no fixed length (free format,
// reserved or invalid values).
inline int FrameLength(int version, int layer, int kbps, int rate, int padding) {
    if (kbps <= 0 || rate <= 0 || layer < 1 || layer > 3)
        return 0;
    long bps = long(kbps) * 1000;
    if (layer == 1)
        return int((12 * bps / rate + padding) * 4);
    int factor = (layer == 3 && version != kMpeg1) ? 72 : 144;
    return int(factor * bps / rate + padding);
}

// The fields of a four-byte frame header (which starts with the sync).
struct FrameHeader {
    int version = kReservedVersion;
    int layer = 0;      // 1..3; 0 reserved
    int kbps = -1;      // 0 free format, -1 invalid
    int sampleRate = 0; // 0 reserved
    int padding = 0;

    static FrameHeader Parse(const unsigned char* p) {
        FrameHeader h;
        h.version = (p[1] >> 3) & 3;
        h.layer = LayerFromBits((p[1] >> 1) & 3);
        h.kbps = BitrateKbps(h.version, h.layer, p[2] >> 4);
        h.sampleRate = SampleRateHz(h.version, (p[2] >> 2) & 3);
        h.padding = (p[2] >> 1) & 1;
        return h;
    }
    int Length() const { return FrameLength(version, layer, kbps, sampleRate, padding); }
    // A frame of the same stream as `first`: same version, layer and rate, a fixed length.
    bool SameStream(const FrameHeader& first) const {
        return version == first.version && layer == first.layer && sampleRate == first.sampleRate &&
               Length() > 0;
    }
};

// The first run of frames of the stream of `first` in a window of file bytes, each frame
// counted once the next one's header is found right behind it (so a damaged header, whose
// length is wrong, does not count): the run's seconds per byte, and whether any of its frames
// has another bit rate than `first`. False when the window holds no such pair of headers.
inline bool FrameRunIn(const unsigned char* buf, size_t len, const FrameHeader& first,
                       double* secondsPerByte, bool* varies) {
    auto headerAt = [&](size_t at, FrameHeader* h) {
        if (at + 4 > len || buf[at] != 0xFF || buf[at + 1] < 0xE0)
            return false;
        *h = FrameHeader::Parse(buf + at);
        return h->SameStream(first);
    };
    const double frameSeconds =
        double(SamplesPerFrame(first.version, first.layer)) / first.sampleRate;
    for (size_t p = 0; p + 4 <= len; ++p) {
        const void* ff = std::memchr(buf + p, 0xFF, len - 3 - p);
        if (!ff)
            return false;
        p = size_t(static_cast<const unsigned char*>(ff) - buf);
        FrameHeader h, next;
        if (!headerAt(p, &h))
            continue;
        size_t q = p;
        int frames = 0;
        bool other = false;
        while (headerAt(q + size_t(h.Length()), &next)) {
            other |= h.kbps != first.kbps;
            q += size_t(h.Length());
            ++frames;
            h = next;
        }
        if (frames > 0) {
            *secondsPerByte = frames * frameSeconds / double(q - p);
            *varies = other;
            return true;
        }
    }
    return false;
}

// Seconds of playing time per byte of a stream, measured on short runs of frames (a page of
// the file) at the middles of twelve equal parts of the audio bytes [begin, end): a first
// frame of silence says little about a stream whose bit rate varies. Each point stands for
// as many bytes, so the mean of their seconds per byte is the stream's. `runs` counts the
// points where a run was found; `varies` tells whether any run's bit rate differs from the
// first frame's. The point just past the middle is read first: when its run keeps the first
// frame's bit rate the stream is taken as constant and the other points are not read, so a
// constant-rate file (nearly every file added to a playlist) costs one page read. A stream
// whose rate varies shows it within a few frames almost anywhere.
struct RateSurvey {
    int runs = 0;
    double secondsPerByte = 0;
    bool varies = false;
};

inline RateSurvey SurveyRate(int fd, int64_t begin, int64_t end, const FrameHeader& first) {
    constexpr int kParts = 12;
    constexpr int kOrder[kParts] = {6, 1, 4, 7, 10, 0, 2, 3, 5, 8, 9, 11};
    constexpr int kFirstLook = 1;
    constexpr size_t kWindow = 4096;
    RateSurvey survey;
    if (end <= begin || first.sampleRate <= 0 || first.layer < 1)
        return survey;
    double sum = 0;
    unsigned char buf[kWindow];
    for (int i = 0; i < kParts && (i < kFirstLook || survey.varies); ++i) {
        const int64_t at = begin + (end - begin) * (2 * kOrder[i] + 1) / (2 * kParts);
        const size_t got = ReadFileAt(fd, buf, size_t(std::min<int64_t>(kWindow, end - at)), at);
        double secondsPerByte = 0;
        bool varies = false;
        if (FrameRunIn(buf, got, first, &secondsPerByte, &varies)) {
            sum += secondsPerByte;
            survey.varies |= varies;
            ++survey.runs;
        }
    }
    if (survey.runs > 0)
        survey.secondsPerByte = sum / survey.runs;
    return survey;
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

// Whole seconds of playing time of the audio bytes [begin, end) of an open file whose first
// frame is `first`: from a VBR header's frame count when there is one; else, when the bit
// rate is seen to vary across the file, from the rate measured there; else at the first
// frame's bit rate.
inline uint32_t EstimateSeconds(int fd, int64_t begin, int64_t end, const FrameHeader& first,
                                uint32_t vbrFrames) {
    const uint64_t audio = end > begin ? uint64_t(end - begin) : 0;
    if (vbrFrames == 0 && first.kbps > 0) {
        const RateSurvey survey = SurveyRate(fd, begin, end, first);
        if (survey.varies)
            return uint32_t(std::min(double(audio) * survey.secondsPerByte, 4294967295.0));
    }
    return PlayingSeconds(audio, first.kbps * 1000, first.sampleRate, first.version, first.layer,
                          vbrFrames);
}

// Bytes of the ID3v2 tags at the start of an open file, one after another, each with its
// footer (0 when there is none). Only a well-formed tag header counts: its version bytes are
// not 0xFF and its size is four 7-bit bytes. Tag text often holds 0xFF 0xFE (a UTF-16 byte
// order mark), which would pass for a frame sync, so tags are passed over, never searched.
inline int64_t LeadingId3v2Size(int fd) {
    int64_t pos = 0;
    unsigned char h[10];
    while (ReadFileAt(fd, h, sizeof h, pos) == sizeof h && std::memcmp(h, "ID3", 3) == 0 &&
           h[3] != 0xFF && h[4] != 0xFF && !((h[6] | h[7] | h[8] | h[9]) & 0x80)) {
        int64_t size = int64_t(h[6]) << 21 | int64_t(h[7]) << 14 | int64_t(h[8]) << 7 | h[9];
        pos += 10 + size + ((h[5] & 0x10) ? 10 : 0);
    }
    return pos;
}

// How far a reader that only wants a file's first frame (the playlist's row, on adding)
// searches for it: as far as the decoder reads when it opens a file, so a large file without
// frames (2 GB of zeros) is not read to its end.
constexpr int64_t kHeaderSearchBytes = int64_t(8) << 20;

// Offset of the first frame sync (0xFF followed by a byte >= 0xE0) at or after `from` in an
// open file, or -1 when the file ends first or, with `limit`, no sync starts within `limit`
// bytes of `from`. Reads in blocks; the result is the one a byte-by-byte search gives.
inline int64_t FindFrameSync(int fd, int64_t from, int64_t limit = INT64_MAX) {
    unsigned char block[16384];
    int64_t pos = from;
    bool prevFF = false;
    for (;;) {
        if (pos - from > limit)
            return -1;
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
