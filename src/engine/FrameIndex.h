// Where each frame of an MP3 stream starts, found by walking the frame headers (no audio is
// decoded), so that a position in a variable-rate file maps to its frame exactly.
//
// Threads: Scan reads the file through its own descriptor and may run on any thread; it
// looks at `cancel` between blocks. The result is a plain value.
#pragma once

#include "trackinfo/MpegFrame.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

class CFrameIndex {
  public:
    // Walks the stream of `first` from `begin` (a frame header) to `end`, passing over
    // damage by looking for the next header of the same stream that another one follows.
    // Returns false (and leaves the index empty) when cancelled or unreadable, or when more
    // than `maxGap` bytes in a row hold no frame (a file that is mostly damage or emptiness
    // is not walked byte by byte to its end).
    bool Scan(int fd, int64_t begin, int64_t end, const mpeg::FrameHeader& first,
              const std::atomic<bool>* cancel = nullptr, int64_t maxGap = INT64_MAX);

    // The first frame of the stream at or after `at` (confirmed by the header behind it);
    // -1 when none comes before `end`.
    static int64_t FrameAtOrAfter(int fd, int64_t at, int64_t end, const mpeg::FrameHeader& first);

    bool Empty() const { return m_offsets.empty(); }
    size_t Frames() const { return m_offsets.size(); }
    // File offset of frame `i` (0-based from `begin`); valid for i < Frames().
    int64_t Offset(size_t i) const { return m_offsets[i]; }

  private:
    std::vector<int64_t> m_offsets;
};
