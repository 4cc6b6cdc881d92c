#include "engine/Mp3Decoder.h"

#include "platform/file/FileIo.h"
#include "trackinfo/MpegFrame.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

ssize_t ReadSome(int fd, void* dst, size_t n) {
    ssize_t got;
    do {
        got = read(fd, dst, n);
    } while (got < 0 && errno == EINTR);
    return got;
}

} // namespace

CMp3Decoder::CMp3Decoder() {
    std::memset(m_InBuf, 0, sizeof m_InBuf);
    std::memset(m_Ring, 0, sizeof m_Ring);
    for (auto& band : m_nBands)
        band.store(0, kRelaxed);
    mad_frame_init(&m_Frame);
    mad_stream_init(&m_Stream);
    mad_synth_init(&m_Synth);
    m_Timer = mad_timer_zero;
}

CMp3Decoder::~CMp3Decoder() {
    Close();
    mad_frame_finish(&m_Frame);
    mad_stream_finish(&m_Stream);
}

void CMp3Decoder::Close() {
    if (m_bOpen.load(kRelaxed) == 0 && m_hFile < 0)
        return;
    mad_frame_finish(&m_Frame);
    mad_stream_finish(&m_Stream);
    mad_synth_finish(&m_Synth);
    if (m_hFile >= 0)
        ::close(m_hFile);
    m_hFile = -1;
    m_bOpen.store(0, kRelaxed);
}

void CMp3Decoder::Open(const char* path) {
    if (m_bOpen.load(kRelaxed) == 1)
        Close();
    m_nDuration.store(0, kRelaxed);
    m_nElapsed.store(0, kRelaxed);
    m_bEndOfStream.store(0, kRelaxed);
    if (path == nullptr)
        return;
    // Only a regular file: a FIFO named like a track would hold the open until a writer came.
    struct stat st;
    m_hFile = OpenRegularFile(path, O_RDONLY, &st);
    if (m_hFile < 0)
        return;

    const uint64_t tagEnd = uint64_t(mpeg::LeadingId3v2Size(m_hFile));
    const int64_t sync = mpeg::FindFrameSync(m_hFile, int64_t(tagEnd));
    if (sync < 0 || lseek(m_hFile, off_t(sync), SEEK_SET) < 0) {
        ::close(m_hFile); // no frame anywhere: nothing to play
        m_hFile = -1;
        return;
    }
    m_nAudioStart = uint32_t(tagEnd);
    m_nJunk = uint32_t(uint64_t(sync) - tagEnd);
    m_dwFileSize = uint32_t(st.st_size);
    m_nVbrFrames = 0;

    m_pWrite = m_pRead = m_Ring;
    m_pRingEnd = m_Ring + kRingSize;
    m_nState.store(0, kRelaxed);
    m_nFrames.store(0, kRelaxed);
    m_bInputDone = false;
    m_bPastEnd = false;
    m_nInputRead = 0;

    mad_stream_init(&m_Stream);
    mad_frame_init(&m_Frame);
    mad_synth_init(&m_Synth);
    m_Timer = mad_timer_zero;
    m_bOpen.store(1, kRelaxed);

    m_Analyzer.Configure(1, 10.0, 1, 1.2);
    for (auto& band : m_nBands)
        band.store(0, kRelaxed);

    // Decode until the first frame is in the ring. Damaged leading frames are passed over,
    // so that the format and the estimate come from a frame that really decodes; a file
    // that holds none for megabytes (a stray sync, then emptiness) is given up.
    while (m_nFrames.load(kRelaxed) == 0 && !m_bInputDone && m_nState.load(kRelaxed) != 2 &&
           m_nInputRead < kOpenInput)
        DecodeFrame();
    if (m_nFrames.load(kRelaxed) == 0) {
        Close(); // no frame decodes: nothing to play
        return;
    }
    // The first frame's bytes are still in the input buffer: look there for a VBR header.
    if (m_Stream.this_frame && m_Stream.next_frame > m_Stream.this_frame)
        m_nVbrFrames = mpeg::VbrFrameCount(m_Stream.this_frame,
                                           size_t(m_Stream.next_frame - m_Stream.this_frame));
    EstimateDuration();
}

bool CMp3Decoder::HasId3v1() const {
    if (m_dwFileSize < 128 || uint64_t(m_dwFileSize) - 128 < uint64_t(m_nAudioStart) + m_nJunk)
        return false;
    char tag[3];
    return ReadFileAt(m_hFile, tag, 3, m_dwFileSize - 128) == 3 && std::memcmp(tag, "TAG", 3) == 0;
}

// Whole seconds of the audio bytes: the file without the ID3v2 tags, the junk before the
// first frame and an ID3v1 tag, at the first frame's facts (or a VBR header's frame count,
// or the rate measured across the file when it varies).
void CMp3Decoder::EstimateDuration() {
    const mad_header& h = m_Frame.header;
    mpeg::FrameHeader first;
    first.version = mpeg::kMpeg1;
    if (h.flags & MAD_FLAG_MPEG_2_5_EXT)
        first.version = mpeg::kMpeg25;
    else if (h.flags & MAD_FLAG_LSF_EXT)
        first.version = mpeg::kMpeg2;
    first.layer = int(h.layer);
    first.kbps = int(h.bitrate / 1000);
    first.sampleRate = int(h.samplerate);
    const int64_t begin = int64_t(m_nAudioStart) + m_nJunk;
    int64_t end = m_dwFileSize;
    if (end - begin >= 128 && HasId3v1())
        end -= 128;
    m_nDuration.store(int32_t(mpeg::EstimateSeconds(m_hFile, begin, end, first, m_nVbrFrames)),
                      kRelaxed);
}

void CMp3Decoder::DecodeFrame() {
    if (m_bOpen.load(kRelaxed) != 1 || m_nState.load(kRelaxed) == 2)
        return;
    if (m_Stream.buffer == nullptr || m_Stream.error == MAD_ERROR_BUFLEN) {
        // libmad wants more input although everything up to the end of the file, with the
        // guard bytes, has been handed over since the last frame: no frame can follow (a
        // truncated last frame is dropped).
        if (m_bPastEnd)
            m_bInputDone = true;
        if (m_bInputDone)
            return;
        size_t carried = 0;
        if (m_Stream.next_frame != nullptr) {
            carried = size_t(m_Stream.bufend - m_Stream.next_frame);
            if (carried >= kInputSize) // cannot happen with real frames; never overrun
                carried = 0;
            std::memmove(m_InBuf, m_Stream.next_frame, carried);
        }
        ssize_t got = ReadSome(m_hFile, m_InBuf + carried, kInputSize - carried);
        if (got < 0) {
            m_nState.store(2, kRelaxed);
            return;
        }
        m_nInputRead += uint64_t(got);
        if (got == 0) {
            // End of file: the guard bytes let libmad decode the last frame.
            std::memset(m_InBuf + carried, 0, MAD_BUFFER_GUARD);
            got = MAD_BUFFER_GUARD;
            m_bPastEnd = true;
        }
        mad_stream_buffer(&m_Stream, m_InBuf, carried + size_t(got));
        m_Stream.error = MAD_ERROR_NONE;
    }
    if (mad_frame_decode(&m_Frame, &m_Stream) == -1) {
        if (!MAD_RECOVERABLE(m_Stream.error)) {
            // MAD_ERROR_BUFLEN: the next step refills. Any other fatal error would repeat
            // at every step: the stream is over.
            if (m_Stream.error != MAD_ERROR_BUFLEN)
                m_bInputDone = true;
            return;
        }
        if (m_Stream.error != MAD_ERROR_BADCRC)
            return;               // dropped; its time is not counted
        mad_frame_mute(&m_Frame); // a bad CRC plays as silence of the frame's length
    }
    m_bPastEnd = false;
    if (m_nFrames.load(kRelaxed) == 0)
        m_nState.store(1, kRelaxed);
    m_nFrames.store(m_nFrames.load(kRelaxed) + 1, kRelaxed);
    mad_synth_frame(&m_Synth, &m_Frame);

    const mad_fixed_t* left = m_Synth.pcm.samples[0];
    const mad_fixed_t* right =
        m_Frame.header.mode == MAD_MODE_SINGLE_CHANNEL ? left : m_Synth.pcm.samples[1];
    const unsigned count = m_Synth.pcm.length;
    for (unsigned i = 0; i < count; ++i) {
        const uint16_t l = uint16_t(Convert(left[i]));
        const uint16_t r = uint16_t(Convert(right[i]));
        m_pWrite[0] = uint8_t(l);
        m_pWrite[1] = uint8_t(l >> 8);
        m_pWrite[2] = uint8_t(r);
        m_pWrite[3] = uint8_t(r >> 8);
        m_pWrite += 4;
        if (m_pWrite == m_pRingEnd)
            m_pWrite = m_Ring;
    }
    mad_timer_add(&m_Timer, m_Frame.header.duration);
    m_nElapsed.store(int32_t(m_Timer.seconds), kRelaxed);
}

unsigned CMp3Decoder::ReadPcm(char* dst, unsigned n) {
    // Decode until a frame is in the ring or the stream is over: a step that only refilled
    // the input or dropped a damaged frame must not turn into a gap of silence. A long
    // stretch without frames is worked through a bounded piece per call.
    const uint64_t start = m_nInputRead;
    while (m_pWrite == m_pRead && !m_bInputDone && m_nState.load(kRelaxed) != 2 &&
           m_bOpen.load(kRelaxed) == 1) {
        if (m_nInputRead - start >= kStepInput)
            return 0;
        DecodeFrame();
    }
    if (m_pWrite == m_pRead || m_nState.load(kRelaxed) == 2) {
        if (m_bInputDone || m_nState.load(kRelaxed) == 2)
            m_bEndOfStream.store(1, kRelaxed);
        std::memset(dst, 0, n);
        return n;
    }
    const unsigned avail = m_pRead < m_pWrite ? unsigned(m_pWrite - m_pRead)
                                              : unsigned(m_pWrite - m_pRead) + kRingSize;
    const unsigned len = n < avail ? n : avail;
    const unsigned toEnd = unsigned(m_pRingEnd - m_pRead);
    if (len <= toEnd) {
        std::memcpy(dst, m_pRead, len);
    } else {
        std::memcpy(dst, m_pRead, toEnd);
        std::memcpy(dst + toEnd, m_Ring, len - toEnd);
    }
    m_pRead += len;
    if (m_pRead >= m_pRingEnd)
        m_pRead -= kRingSize;
    return len;
}

unsigned CMp3Decoder::FillBuffer(char* dst, unsigned n) {
    if (m_bOpen.load(kRelaxed) != 1 || n == 0 || dst == nullptr)
        return 0;
    unsigned done = 0;
    while (done < n) {
        const unsigned got = ReadPcm(dst + done, n - done);
        if (got == 0)
            break; // a step gave up: back to the caller, who calls again for the rest
        done += got;
    }
    return done;
}
