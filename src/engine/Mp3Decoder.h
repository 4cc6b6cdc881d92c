// MP3 stream decoder: one file, first frame to last, into 16-bit stereo PCM through libmad.
//
// The frame that carries an encoder's Xing/Info/VBRI header holds no audio and is never
// decoded. When LAME recorded its encoder delay and padding, the PCM is trimmed at both ends
// so that the output is exactly the samples that were encoded (tracks then join without a
// gap); a file without that record is played whole.
//
// Threads: Open, Close, construction and destruction run on the user-interface thread;
// DecodeFrame, ReadPcm and FillBuffer run on the feeder thread only, once Open has returned.
// The values other threads read while the feeder runs are the std::atomic<int32_t> fields
// (relaxed): open flag, elapsed seconds, estimated duration, end of stream, band values.
// m_Frame may be read by the user-interface thread after Open and before the feeder starts.
#pragma once

#include "spectrum/SpectrumAnalyzer.h"
#include "trackinfo/VbrHeader.h"

#include <atomic>
#include <cstdint>
#include <mad.h>

class CFrameIndex;

class CMp3Decoder {
  public:
    static constexpr unsigned kInputSize = 40960; // file bytes per refill
    static constexpr unsigned kRingSize = 8192;   // PCM ring, 4 bytes per sample frame
    // File bytes one call of ReadPcm or FillBuffer may read without finding a frame before
    // it returns to its caller (a fraction of a millisecond of work), so that the feeder
    // can look at its stop flag whatever stretch of damage or emptiness the file holds.
    static constexpr uint64_t kStepInput = 4 * kInputSize;
    // File bytes Open may read past the first sync without finding a frame that decodes.
    static constexpr uint64_t kOpenInput = 8u << 20;
    // Samples every MPEG audio decoder's filter banks delay the signal by, on top of the
    // encoder's delay.
    static constexpr unsigned kDecoderDelay = 529;

    CMp3Decoder();
    ~CMp3Decoder();
    CMp3Decoder(const CMp3Decoder&) = delete;
    CMp3Decoder& operator=(const CMp3Decoder&) = delete;

    // Opens the file, skips an ID3v2 tag and junk, decodes the first frame into the ring and
    // estimates the length. Success shows as m_bOpen == 1; a file that cannot be read or in
    // which no frame decodes within kOpenInput bytes of its first sync leaves the decoder
    // closed.
    void Open(const char* path);
    void Close();
    // One decoding step: refill the input if libmad asked for more, decode one frame and
    // append its PCM to the ring. Only called while the ring is empty.
    void DecodeFrame();
    // Copies up to n bytes of PCM from the ring, decoding first when it is empty; n bytes of
    // silence once the stream is over. Returns 0, delivering nothing, when kStepInput bytes
    // of input gave no frame: the stream goes on, and the next call continues from there.
    // Without `pad`, the end gives no silence either: 0 with m_bEndOfStream set (so a
    // caller can continue the same buffer from another stream).
    unsigned ReadPcm(char* dst, unsigned n, bool pad = true);
    // Delivers n bytes, decoding as needed, and returns n; fewer (the bytes delivered) only
    // when a step gave up as above, so the caller may check a stop flag and call again for
    // the rest. Nothing unless open.
    unsigned FillBuffer(char* dst, unsigned n);

    // Moves the stream so that the next PCM delivered is output sample `sample` (per
    // channel, counted from the first sample the track delivers). The frame is found
    // through `index` when one is given (exact), by frame arithmetic at a constant bit rate
    // (exact), else through the Xing seek table or the measured mean bit rate (to the
    // frame nearest the estimate). A few frames before it are decoded and their output
    // dropped, so the bit reservoir and the filter banks are primed and the join is clean.
    // At or past the end the stream ends. Feeder thread, or while no feeder runs.
    bool Seek(uint64_t sample, const CFrameIndex* index = nullptr);
    // Output sample that the next PCM delivered will be.
    uint64_t Position() const { return m_nDelivered; }
    // Samples per channel the track delivers in all; 0 when unknown (no encoder record).
    uint64_t TotalSamples() const { return m_nTotal; }
    // The same, known from the encoder's record or, for a file without one, once its last
    // sample has been delivered; 0 before. Any thread.
    uint64_t LengthSamples() const {
        return m_nTotal > 0 ? m_nTotal : m_nEndSample.load(std::memory_order_relaxed);
    }
    unsigned SampleRate() const {
        return unsigned(m_First.sampleRate > 0 ? m_First.sampleRate : 0);
    }
    // The stream as its first frame header describes it, and where its first audio frame
    // and its end (before an ID3v1 tag) are: what a frame index is built over.
    const mpeg::FrameHeader& FirstHeader() const { return m_First; }
    int64_t FirstAudioFrame() const { return m_nFirstAudio; }
    int64_t AudioEnd() const { return m_nAudioEnd; }
    const mpeg::VbrHeader& EncoderHeader() const { return m_Vbr; }

    // libmad fixed-point sample to 16 bits: clipped to +-32767 at full scale, otherwise an
    // arithmetic shift (rounds towards minus infinity).
    static int16_t Convert(mad_fixed_t s) {
        if (s >= MAD_F_ONE)
            return 32767;
        if (s <= -MAD_F_ONE)
            return -32767;
        return int16_t(s >> 13);
    }

    int Frames() const { return m_nFrames.load(std::memory_order_relaxed); }
    int State() const { return m_nState.load(std::memory_order_relaxed); }
    uint32_t FileSize() const { return m_dwFileSize; }
    uint32_t AudioStart() const { return m_nAudioStart; } // T: past the ID3v2 tag
    uint32_t JunkBytes() const { return m_nJunk; }        // K: skipped before the first sync
    uint32_t VbrFrames() const { return m_Vbr.frames; }   // from a Xing/Info/VBRI header

    // Shared with the user-interface thread (relaxed atomics).
    std::atomic<int32_t> m_bOpen{0};
    std::atomic<int32_t> m_nElapsed{0};     // whole seconds of m_Timer
    std::atomic<int32_t> m_nDuration{0};    // estimated length in whole seconds; 0 when unknown
    std::atomic<int32_t> m_bEndOfStream{0}; // last frame output and the ring emptied
    std::atomic<uint64_t> m_nEndSample{0};  // samples delivered in all, once at the end
    std::atomic<int32_t> m_nBands[64];      // 0..42 written by the feeder, 0..31 drawn
    std::atomic<int32_t> m_nState{0};       // 0 opened, 1 a frame was output, 2 reading failed
    std::atomic<int32_t> m_nFrames{0};      // frames output since Open

    struct mad_frame m_Frame; // header of the last decoded frame
    CSpectrumAnalyzer m_Analyzer;

  private:
    void EstimateDuration();
    void MarkEnd(); // the last sample has gone out of the ring
    bool HasId3v1() const;
    void ResetStream();
    void Output(unsigned count);
    int SamplesPerFrame() const { return mpeg::SamplesPerFrame(m_First.version, m_First.layer); }
    int PrimeFrames() const;
    int64_t EstimateOffset(uint64_t frame);

    unsigned char m_InBuf[kInputSize + MAD_BUFFER_GUARD];
    int m_hFile = -1;
    uint32_t m_dwFileSize = 0;
    uint32_t m_nAudioStart = 0;
    uint32_t m_nJunk = 0;
    mpeg::VbrHeader m_Vbr;
    mpeg::FrameHeader m_First;
    int64_t m_nFirstAudio = 0; // the first frame holding audio
    int64_t m_nAudioEnd = 0;   // the end of the frames (an ID3v1 tag excluded)
    int m_nVariable = -1;      // the bit rate varies across the file (-1: not looked yet)
    uint64_t m_nSkip = 0;      // decoded samples still to drop before the next output
    uint64_t m_nTotal = 0;     // samples to deliver in all (0: to the last frame)
    uint64_t m_nDelivered = 0; // output samples put into the ring so far (or sought to)
    bool m_bPastEnd = false;   // the end of the file was handed to libmad since the last frame
    bool m_bInputDone = false; // and libmad asked for more: no further frame can come
    uint64_t m_nInputRead = 0; // file bytes read since Open
    struct mad_stream m_Stream;
    struct mad_synth m_Synth;
    mad_timer_t m_Timer;
    unsigned char m_Ring[kRingSize];
    unsigned char* m_pWrite = m_Ring;
    unsigned char* m_pRead = m_Ring;
    unsigned char* m_pRingEnd = m_Ring + kRingSize;
};
