#include "engine/Mp3Decoder.h"

#include "engine/FrameIndex.h"

#include "platform/file/FileIo.h"
#include "trackinfo/VbrHeader.h"

#include <algorithm>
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
    m_nEndSample.store(0, kRelaxed);
    if (path == nullptr)
        return;
    // Only a regular file: a FIFO named like a track would hold the open until a writer came.
    struct stat st;
    m_hFile = OpenRegularFile(path, O_RDONLY, &st);
    if (m_hFile < 0)
        return;

    const uint64_t tagEnd = uint64_t(mpeg::LeadingId3v2Size(m_hFile));
    const int64_t sync = mpeg::FindFrameSync(m_hFile, int64_t(tagEnd));
    if (sync < 0) {
        ::close(m_hFile); // no frame anywhere: nothing to play
        m_hFile = -1;
        return;
    }
    m_nAudioStart = uint32_t(tagEnd);
    m_nJunk = uint32_t(uint64_t(sync) - tagEnd);
    m_dwFileSize = uint32_t(st.st_size);
    m_nAudioEnd = int64_t(st.st_size);

    // An encoder's header frame is passed over: decoding starts at the frame behind it.
    unsigned char head[2048];
    const size_t got = ReadFileAt(m_hFile, head, sizeof head, sync);
    m_First = got >= 4 ? mpeg::FrameHeader::Parse(head) : mpeg::FrameHeader();
    m_Vbr = mpeg::ParseVbrHeader(
        head, m_First.Length() > 0 ? std::min(got, size_t(m_First.Length())) : got);
    m_nFirstAudio = sync;
    if (m_Vbr.kind != mpeg::VbrHeader::kNone && m_First.Length() > 0)
        m_nFirstAudio = sync + m_First.Length();
    else
        m_Vbr = mpeg::VbrHeader();
    m_nVariable = m_Vbr.kind == mpeg::VbrHeader::kXing || m_Vbr.kind == mpeg::VbrHeader::kVbri ? 1
                  : m_Vbr.kind == mpeg::VbrHeader::kInfo                                       ? 0
                                                                                               : -1;
    m_nSkip = 0;
    m_nTotal = 0;
    m_nDelivered = 0;
    if (m_Vbr.hasGapless) {
        const uint64_t lead = uint64_t(m_Vbr.encoderDelay) + kDecoderDelay;
        const uint64_t coded = uint64_t(m_Vbr.frames) * uint64_t(SamplesPerFrame());
        const uint64_t trimmed = uint64_t(m_Vbr.encoderDelay) + uint64_t(m_Vbr.padding);
        if (m_Vbr.frames > 0 && coded > trimmed && coded > lead) {
            m_nSkip = lead;
            m_nTotal = coded - trimmed;
        }
    }

    m_Analyzer.Configure(1, 10.0, 1, 1.2);
    for (auto& band : m_nBands)
        band.store(0, kRelaxed);
    m_nState.store(0, kRelaxed);
    m_nFrames.store(0, kRelaxed);
    m_nInputRead = 0;
    mad_stream_init(&m_Stream);
    mad_frame_init(&m_Frame);
    mad_synth_init(&m_Synth);
    m_Timer = mad_timer_zero;
    if (lseek(m_hFile, off_t(m_nFirstAudio), SEEK_SET) < 0) {
        ::close(m_hFile);
        m_hFile = -1;
        return;
    }
    ResetStream();
    m_bOpen.store(1, kRelaxed);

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
    if (HasId3v1())
        m_nAudioEnd -= 128;
    EstimateDuration();
}

// A fresh libmad stream at the file's current position and an empty ring; the synthesis
// and overlap state are silenced, as after the start of a file.
void CMp3Decoder::ResetStream() {
    mad_stream_finish(&m_Stream);
    mad_stream_init(&m_Stream);
    mad_frame_mute(&m_Frame);
    mad_synth_mute(&m_Synth);
    m_pWrite = m_pRead = m_Ring;
    m_pRingEnd = m_Ring + kRingSize;
    m_bInputDone = false;
    m_bPastEnd = false;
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
    if (m_nTotal > 0 && first.sampleRate > 0) {
        m_nDuration.store(int32_t(m_nTotal / uint64_t(first.sampleRate)), kRelaxed);
        return;
    }
    const int64_t begin = int64_t(m_nAudioStart) + m_nJunk;
    m_nDuration.store(
        int32_t(mpeg::EstimateSeconds(m_hFile, begin, m_nAudioEnd, first, m_Vbr.frames)), kRelaxed);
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
        if (m_Stream.error != MAD_ERROR_BADCRC) {
            // Dropped; its time is not counted. A frame whose header was read (a damaged
            // body, or main data from before a seek) still stands for its samples in what
            // is left to drop, so the output keeps its place.
            if (m_Stream.error >= 0x0200 && m_nSkip > 0)
                m_nSkip -= std::min<uint64_t>(m_nSkip, MAD_NSBSAMPLES(&m_Frame.header) * 32u);
            return;
        }
        mad_frame_mute(&m_Frame); // a bad CRC plays as silence of the frame's length
    }
    m_bPastEnd = false;
    if (m_nFrames.load(kRelaxed) == 0)
        m_nState.store(1, kRelaxed);
    m_nFrames.store(m_nFrames.load(kRelaxed) + 1, kRelaxed);
    mad_synth_frame(&m_Synth, &m_Frame);
    Output(m_Synth.pcm.length);
}

// Appends the synthesised frame to the ring, less what is still to be dropped at the start
// and what lies past the track's last sample.
void CMp3Decoder::Output(unsigned count) {
    unsigned first = unsigned(std::min<uint64_t>(m_nSkip, count));
    m_nSkip -= first;
    unsigned last = count;
    if (m_nTotal > 0) {
        const uint64_t left = m_nTotal > m_nDelivered ? m_nTotal - m_nDelivered : 0;
        if (last - first > left)
            last = first + unsigned(left);
    }
    const mad_fixed_t* left = m_Synth.pcm.samples[0];
    const mad_fixed_t* right =
        m_Frame.header.mode == MAD_MODE_SINGLE_CHANNEL ? left : m_Synth.pcm.samples[1];
    for (unsigned i = first; i < last; ++i) {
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
    m_nDelivered += last - first;
    if (m_nTotal > 0 && m_nDelivered >= m_nTotal)
        m_bInputDone = true; // the encoder's padding follows: the track is over
    if (m_Synth.pcm.samplerate > 0)
        mad_timer_set(&m_Timer, 0, static_cast<unsigned long>(m_nDelivered),
                      m_Synth.pcm.samplerate);
    m_nElapsed.store(int32_t(m_Timer.seconds), kRelaxed);
}

int CMp3Decoder::PrimeFrames() const {
    if (m_First.layer != 3)
        return 1; // the filter banks only
    // Layer III frames may take their data from up to 511 bytes of the frames before, and
    // one frame more fills the overlap of the transform. Where the bit rate may vary, the
    // frames before may be the smallest the stream allows.
    const int kbps = m_nVariable == 0 ? m_First.kbps : mpeg::BitrateKbps(m_First.version, 3, 1);
    const int bytes =
        std::max(mpeg::FrameLength(m_First.version, 3, kbps, m_First.sampleRate, 0), 16);
    return std::min(2 + (511 + bytes - 1) / bytes, 40);
}

// Where frame `frame` (counted from the first audio frame) should start in a stream whose
// bit rate varies and that has no index: through the Xing seek table, else at the mean
// bit rate measured across the file.
int64_t CMp3Decoder::EstimateOffset(uint64_t frame) {
    const int64_t audio = m_nAudioEnd - m_nFirstAudio;
    const double spf = SamplesPerFrame();
    if (m_Vbr.hasToc && m_Vbr.frames > 0) {
        const double percent = std::min(99.999, 100.0 * double(frame) / m_Vbr.frames);
        const int i = int(percent);
        const double a = m_Vbr.toc[i], b = i < 99 ? m_Vbr.toc[i + 1] : 256.0;
        const double bytes = m_Vbr.bytes > 0 ? double(m_Vbr.bytes) : double(audio);
        return m_nFirstAudio + int64_t((a + (b - a) * (percent - i)) / 256.0 * bytes);
    }
    const mpeg::RateSurvey survey = mpeg::SurveyRate(m_hFile, m_nFirstAudio, m_nAudioEnd, m_First);
    if (survey.runs == 0 || survey.secondsPerByte <= 0)
        return -1;
    return m_nFirstAudio +
           int64_t(double(frame) * spf / m_First.sampleRate / survey.secondsPerByte);
}

bool CMp3Decoder::Seek(uint64_t sample, const CFrameIndex* index) {
    if (m_bOpen.load(kRelaxed) != 1 || m_First.sampleRate <= 0 || m_First.layer < 1)
        return false;
    if (m_nVariable < 0)
        m_nVariable = mpeg::SurveyRate(m_hFile, m_nFirstAudio, m_nAudioEnd, m_First).varies;
    const uint64_t spf = uint64_t(SamplesPerFrame());
    const uint64_t lead = m_nTotal > 0 ? uint64_t(m_Vbr.encoderDelay) + kDecoderDelay : 0;
    const uint64_t raw = sample + lead;
    const uint64_t target = raw / spf;
    const uint64_t prime = uint64_t(PrimeFrames());
    uint64_t start = target > prime ? target - prime : 0;

    int64_t offset = -1;
    if (m_nTotal > 0 && sample >= m_nTotal) {
        offset = m_nAudioEnd; // past the end
    } else if (index && !index->Empty()) {
        offset = start < index->Frames() ? index->Offset(size_t(start)) : m_nAudioEnd;
    } else {
        if (m_nVariable == 0 && m_First.kbps > 0) {
            // Constant bit rate: the padding bits keep the frames' mean length exact.
            const double mean = double(spf) * m_First.kbps * 1000.0 / 8.0 / m_First.sampleRate;
            offset = m_nFirstAudio + int64_t(double(start) * mean);
            offset = CFrameIndex::FrameAtOrAfter(m_hFile, std::max(m_nFirstAudio, offset - 2),
                                                 m_nAudioEnd, m_First);
        } else {
            offset = EstimateOffset(start);
            if (offset >= 0)
                offset = CFrameIndex::FrameAtOrAfter(m_hFile, offset, m_nAudioEnd, m_First);
        }
    }
    if (offset < 0)
        offset = m_nAudioEnd;
    if (lseek(m_hFile, off_t(offset), SEEK_SET) < 0)
        return false;
    ResetStream();
    m_nSkip = (target - start) * spf + raw % spf;
    m_nDelivered = sample;
    m_bEndOfStream.store(0, kRelaxed);
    m_nEndSample.store(0, kRelaxed);
    mad_timer_set(&m_Timer, 0, static_cast<unsigned long>(sample), unsigned(m_First.sampleRate));
    m_nElapsed.store(int32_t(m_Timer.seconds), kRelaxed);
    if (offset >= m_nAudioEnd)
        m_bInputDone = true;
    return true;
}

unsigned CMp3Decoder::ReadPcm(char* dst, unsigned n, bool pad) {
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
            MarkEnd();
        if (!pad)
            return 0;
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
    // The track's last sample (its length known from the encoder) has just gone out.
    if (m_pRead == m_pWrite && m_bInputDone)
        MarkEnd();
    return len;
}

void CMp3Decoder::MarkEnd() {
    // Every sample put into the ring has gone out: the count is the track's whole length.
    m_nEndSample.store(m_nDelivered, kRelaxed);
    m_bEndOfStream.store(1, kRelaxed);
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
