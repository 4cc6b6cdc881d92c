#include "engine/FrameIndex.h"

#include "platform/file/FileIo.h"

#include <algorithm>

namespace {

// Frame headers of one stream read from a file through a block of it.
class HeaderReader {
  public:
    HeaderReader(int fd, int64_t begin, int64_t end, const mpeg::FrameHeader& first)
        : m_fd(fd), m_begin(begin), m_end(end), m_first(first), m_buf(kBlock) {}

    // A header of the stream at `at`.
    bool At(int64_t at, mpeg::FrameHeader* h) {
        if (at < m_begin || at + 4 > m_end)
            return false;
        if (m_bufAt < 0 || at < m_bufAt || at + 4 > m_bufAt + int64_t(m_bufLen)) {
            m_bufAt = at;
            m_bufLen =
                ReadFileAt(m_fd, m_buf.data(), size_t(std::min<int64_t>(kBlock, m_end - at)), at);
            if (m_bufLen < 4)
                return false;
        }
        const unsigned char* p = m_buf.data() + (at - m_bufAt);
        if (p[0] != 0xFF || p[1] < 0xE0)
            return false;
        *h = mpeg::FrameHeader::Parse(p);
        return h->SameStream(m_first);
    }

    // A whole frame starts at `at`: its header, and the next one behind it unless it ends
    // the stream. Its length in `length`.
    bool FrameAt(int64_t at, int* length) {
        mpeg::FrameHeader h, next;
        if (!At(at, &h))
            return false;
        const int64_t following = at + h.Length();
        if (following > m_end || (following < m_end - 4 && !At(following, &next)))
            return false;
        *length = h.Length();
        return true;
    }

  private:
    static constexpr size_t kBlock = 64 * 1024;
    int m_fd;
    int64_t m_begin, m_end;
    mpeg::FrameHeader m_first;
    std::vector<unsigned char> m_buf;
    int64_t m_bufAt = -1; // file offset of m_buf[0]
    size_t m_bufLen = 0;
};

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

bool CFrameIndex::Scan(int fd, int64_t begin, int64_t end, const mpeg::FrameHeader& first,
                       const std::atomic<bool>* cancel, int64_t maxGap) {
    m_offsets.clear();
    HeaderReader reader(fd, begin, end, first);
    int steps = 0;
    bool tooDamaged = false;
    for (int64_t at = begin, lastEnd = begin; at + 4 <= end;) {
        if (++steps % 4096 == 0 && Cancelled(cancel))
            break;
        int length = 0;
        if (reader.FrameAt(at, &length)) {
            m_offsets.push_back(at);
            at += length;
            lastEnd = at;
        } else if (at - lastEnd >= maxGap) {
            tooDamaged = true;
            break;
        } else {
            ++at; // damage: look for the next frame at the following byte
        }
    }
    if (tooDamaged || Cancelled(cancel))
        m_offsets.clear();
    return !m_offsets.empty();
}

int64_t CFrameIndex::FrameAtOrAfter(int fd, int64_t at, int64_t end,
                                    const mpeg::FrameHeader& first) {
    HeaderReader reader(fd, at, end, first);
    for (int length = 0; at + 4 <= end; ++at)
        if (reader.FrameAt(at, &length))
            return at;
    return -1;
}
