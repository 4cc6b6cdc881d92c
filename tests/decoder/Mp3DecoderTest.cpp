#include "engine/Mp3Decoder.h"
#include "DecodeHelpers.h"
#include "Pcm.h"
#include "trackinfo/MpegFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace dectest;

namespace {

// What each fixture holds (tests/fixtures/mp3/make.sh).
struct FixtureCase {
    const char* file;
    unsigned rate;
    bool mono;
    double leftHz, rightHz;
    uint32_t tagEnd, junk; // T and K
    // How far the estimate may be from the true length: a second for what the headers tell
    // exactly; more when it is measured on samples of a stream whose bit rate varies.
    double estimateWithin = 1.0;
};

const FixtureCase kFixtures[] = {
    {"stereo-44100-128k.mp3", 44100, false, 440, 660, 0, 0},
    {"stereo-48000-128k.mp3", 48000, false, 1000, 1500, 0, 0},
    {"stereo-32000-96k.mp3", 32000, false, 300, 450, 0, 0},
    {"mono-22050-32k-mpeg2.mp3", 22050, true, 440, 440, 0, 0},
    {"mono-8000-16k-mpeg25.mp3", 8000, true, 300, 300, 0, 0},
    {"mono-44100-64k.mp3", 44100, true, 1000, 1000, 0, 0},
    {"vbr-xing-44100.mp3", 44100, false, 440, 660, 0, 0},
    // The first frames (silence) are the smallest: at their bit rate the file lasts 38 s.
    {"vbr-no-header-2s-silence-30s-tone-44100.mp3", 44100, true, 440, 440, 0, 0, 2.0},
    {"crc-44100.mp3", 44100, false, 440, 660, 0, 0},
    {"id3v2-4096.mp3", 44100, false, 440, 660, 4096, 0},
    {"junk-after-id3v2.mp3", 44100, true, 1000, 1000, 256, 300},
    {"truncated-last-frame.mp3", 44100, false, 440, 660, 0, 0},
    {"tone-bin10-44100.mp3", 44100, true, 3445.3125, 3445.3125, 0, 0},
    {"square-full-scale-44100.mp3", 44100, true, 200, 200, 0, 0},
};

int SamplesPerFrame(unsigned rate) {
    return rate >= 32000 ? 1152 : 576;
}

class DecoderFixture : public ::testing::TestWithParam<FixtureCase> {};

// Format, tones, frame count, estimate, elapsed time and end of stream of every playable
// fixture, and its PCM against mpg123's within 2 LSB (PSNR >= 85 dB): our decoder shifts
// where mpg123 rounds, hence the LSB. A file whose encoder recorded its delay and padding is
// compared with mpg123's gapless output, sample for sample from the first; the others with
// everything mpg123 decodes. Neither plays the frame of a VBR header.
TEST_P(DecoderFixture, DecodesLikeMpg123) {
    const FixtureCase& c = GetParam();
    const Decoded d = DecodeFile(Fixture(c.file));
    ASSERT_TRUE(d.open);
    EXPECT_EQ(d.rate, c.rate);
    EXPECT_EQ(d.mode == MAD_MODE_SINGLE_CHANNEL, c.mono);
    EXPECT_EQ(d.audioStart, c.tagEnd);
    EXPECT_EQ(d.junk, c.junk);
    ASSERT_TRUE(d.endOfStream) << "no end of stream";

    const bool gapless = d.total > 0;
    const std::vector<int16_t> ref = Mpg123(Fixture(c.file), gapless);
    const int spf = SamplesPerFrame(c.rate);
    int refFrames = int(ref.size() / (2 * spf));
    if (gapless) {
        refFrames = int(d.vbrFrames);
        EXPECT_EQ(ref.size(), size_t(d.total) * 2) << "trimmed length";
    } else {
        ASSERT_EQ(ref.size() % (2 * spf), 0u);
        if (d.vbrFrames > 0) {
            EXPECT_EQ(int(d.vbrFrames), refFrames);
        }
    }
    EXPECT_EQ(d.frames, refFrames);

    // Everything decoded is delivered, then only silence.
    const size_t content = ref.size();
    ASSERT_GE(d.pcm.size(), content);
    for (size_t i = content; i < d.pcm.size(); ++i)
        ASSERT_EQ(d.pcm[i], 0) << "after the last frame, at " << i;
    // The last block holds the end: less than one block of silence follows.
    EXPECT_LT(d.pcm.size() - content, size_t(c.rate / 15 * 2));

    // Elapsed seconds count every sample delivered; the estimate is the true length.
    const double seconds = double(content / 2) / c.rate;
    EXPECT_EQ(d.elapsed, int(seconds));
    EXPECT_LT(std::abs(d.duration - seconds), c.estimateWithin) << "estimate " << d.duration;

    int maxDiff = 0;
    const double psnr = Psnr(d.pcm.data(), ref.data(), ref.size(), &maxDiff);
    EXPECT_LE(maxDiff, 2);
    EXPECT_GE(psnr, 85.0);

    const auto left = testsupport::Channel(d.pcm, 0);
    const auto right = testsupport::Channel(d.pcm, 1);
    EXPECT_NEAR(testsupport::DominantFrequency(left, int(c.rate)), c.leftHz, c.leftHz * 0.01);
    EXPECT_NEAR(testsupport::DominantFrequency(right, int(c.rate)), c.rightHz, c.rightHz * 0.01);
    if (c.mono) {
        for (size_t i = 0; i + 1 < d.pcm.size(); i += 2)
            ASSERT_EQ(d.pcm[i], d.pcm[i + 1]) << "mono not duplicated at sample " << i / 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DecoderFixture, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                             std::string n = info.param.file;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(Mp3Decoder, ConvertClipsAndShifts) {
    struct Case {
        mad_fixed_t in;
        int16_t out;
    };
    const Case cases[] = {
        {0, 0},
        {MAD_F_ONE, 32767},
        {MAD_F_ONE + 12345, 32767},
        {0x7FFFFFFF, 32767},
        {MAD_F_ONE - 1, 32767}, // (2^28 - 1) >> 13
        {-MAD_F_ONE, -32767},   // not -32768
        {-0x7FFFFFFF, -32767},
        {-MAD_F_ONE + 1, -32768}, // the shift rounds down: -32768 is reachable
        {8191, 0},                // below one step: truncated
        {8192, 1},
        {-1, -1}, // towards minus infinity, not towards zero
        {-8192, -1},
        {-8193, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMp3Decoder::Convert(c.in), c.out) << std::hex << c.in;
}

TEST(Mp3Decoder, FullScaleOvershootIsClippedTo32767) {
    const Decoded d = DecodeFile(Fixture("square-full-scale-44100.mp3"));
    ASSERT_TRUE(d.open);
    int top = 0, bottom = 0;
    for (int16_t s : d.pcm) {
        top += s == 32767;
        bottom += s == -32767;
    }
    // The encoded square overshoots full scale on both sides (libmad's output beyond
    // +-1.0), which must become +-32767.
    EXPECT_GT(top, 100);
    EXPECT_GT(bottom, 100);
}

TEST(Mp3Decoder, DeliveryDoesNotDependOnBlockSize) {
    // The ring wraps at 8192 bytes; reads of any size must give the same stream.
    const Decoded big = DecodeFile(Fixture("stereo-44100-128k.mp3"));
    ASSERT_TRUE(big.open);
    const size_t content = size_t(big.frames) * 1152 * 2;
    for (unsigned block : {4u, 1000u, 4608u, 8192u, 20000u}) {
        const Decoded d = DecodeFile(Fixture("stereo-44100-128k.mp3"), block, 1 << 20);
        ASSERT_TRUE(d.endOfStream) << block;
        ASSERT_GE(d.pcm.size(), content) << block;
        EXPECT_TRUE(std::equal(big.pcm.begin(), big.pcm.begin() + long(content), d.pcm.begin()))
            << "block " << block;
    }
}

TEST(Mp3Decoder, ReadPcmAfterTheEndGivesSilenceOfTheAskedLength) {
    auto d = std::make_unique<CMp3Decoder>();
    d->Open(Fixture("mono-8000-16k-mpeg25.mp3").c_str());
    ASSERT_EQ(d->m_bOpen.load(), 1);
    EXPECT_EQ(d->Frames(), 1); // the first frame is decoded during Open
    EXPECT_EQ(d->State(), 1);
    std::vector<char> buf(3000);
    int guard = 0;
    while (d->m_bEndOfStream.load() == 0 && ++guard < 1000)
        d->FillBuffer(buf.data(), unsigned(buf.size()));
    ASSERT_EQ(d->m_bEndOfStream.load(), 1);
    const int frames = d->Frames();
    for (unsigned n : {1u, 7u, 4608u, 10000u}) {
        std::vector<char> out(n, 0x5A);
        EXPECT_EQ(d->ReadPcm(out.data(), n), n);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char ch) { return ch == 0; }));
    }
    EXPECT_EQ(d->Frames(), frames);
}

// Without padding the stream ends with nothing: every sample of the track is delivered (the
// encoder's count when it recorded one, else every frame's), then 0 with the end set and
// the buffer untouched.
TEST(Mp3Decoder, ReadPcmWithoutPaddingDeliversTheTrackThenNothing) {
    struct Case {
        const char* name;
        uint64_t samples; // 0: every decoded frame's (no encoder record)
    };
    for (const Case& c :
         {Case{"tone-440hz-3s-part1-of-3.mp3", 44707}, Case{"mono-8000-16k-mpeg25.mp3", 0}}) {
        SCOPED_TRACE(c.name);
        auto d = std::make_unique<CMp3Decoder>();
        d->Open(Fixture(c.name).c_str());
        ASSERT_EQ(d->m_bOpen.load(), 1);
        std::vector<char> buf(3000);
        uint64_t bytes = 0;
        for (int guard = 0; d->m_bEndOfStream.load() == 0 && guard < 100000; ++guard)
            bytes += d->ReadPcm(buf.data(), unsigned(buf.size()), false);
        ASSERT_EQ(d->m_bEndOfStream.load(), 1);
        const uint64_t want =
            c.samples ? c.samples
                      : uint64_t(d->Frames()) *
                            uint64_t(mpeg::SamplesPerFrame(d->FirstHeader().version, 3));
        EXPECT_EQ(bytes, 4 * want);
        std::vector<char> out(64, 0x5A);
        EXPECT_EQ(d->ReadPcm(out.data(), unsigned(out.size()), false), 0u);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char ch) { return ch == 0x5A; }));
    }
}

TEST(Mp3Decoder, FillBufferDoesNothingWhenClosedOrEmpty) {
    auto d = std::make_unique<CMp3Decoder>();
    std::vector<char> buf(64, 0x5A);
    d->FillBuffer(buf.data(), unsigned(buf.size())); // before Open
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](char ch) { return ch == 0x5A; }));
    d->Open(Fixture("stereo-44100-128k.mp3").c_str());
    ASSERT_EQ(d->m_bOpen.load(), 1);
    d->FillBuffer(buf.data(), 0);
    d->FillBuffer(nullptr, 64);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](char ch) { return ch == 0x5A; }));
    d->Close();
    EXPECT_EQ(d->m_bOpen.load(), 0);
    EXPECT_EQ(d->m_nDuration.load(), 3); // kept after Close
    d->FillBuffer(buf.data(), unsigned(buf.size()));
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](char ch) { return ch == 0x5A; }));
    d->Close(); // twice is harmless
}

TEST(Mp3Decoder, OpenAgainStartsOver) {
    auto d = std::make_unique<CMp3Decoder>();
    d->Open(Fixture("stereo-44100-128k.mp3").c_str());
    std::vector<char> buf(44100 / 15 * 4);
    for (int i = 0; i < 20; ++i)
        d->FillBuffer(buf.data(), unsigned(buf.size()));
    d->m_nBands[5] = 42;
    d->Open(Fixture("mono-22050-32k-mpeg2.mp3").c_str());
    ASSERT_EQ(d->m_bOpen.load(), 1);
    EXPECT_EQ(d->Frames(), 1);
    EXPECT_EQ(d->m_nElapsed.load(), 0);
    EXPECT_EQ(d->m_nBands[5].load(), 0);
    EXPECT_EQ(d->m_Frame.header.samplerate, 22050u);
}

// Files without anything to play: the decoder stays closed, delivers nothing, and says
// so at once (no scan beyond the end, no endless pre-decoding).
TEST(Mp3Decoder, FilesWithoutFramesStayClosed) {
    TempDir dir;
    WriteBytes(dir.File("tag-only.mp3"), {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20, 1, 2, 3});
    WriteBytes(dir.File("tag-beyond-end.mp3"),
               {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F, 0xFF, 0xFB, 0x90, 0x64});
    for (const std::string& path :
         {Fixture("empty.mp3"), Fixture("no-sync.mp3"), dir.File("tag-only.mp3"),
          dir.File("tag-beyond-end.mp3"), dir.File("missing.mp3"), dir.path}) {
        auto d = std::make_unique<CMp3Decoder>();
        d->Open(path.c_str());
        EXPECT_EQ(d->m_bOpen.load(), 0) << path;
        EXPECT_EQ(d->m_nDuration.load(), 0) << path;
        std::vector<char> buf(64, 0x5A);
        d->FillBuffer(buf.data(), unsigned(buf.size()));
        EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](char ch) { return ch == 0x5A; }));
    }
}

// Damaged input never crashes or hangs: each file opens or stays closed as expected, an
// open decoder reaches the end of the stream, and its estimate is the length its frames
// give (a closed one's is 0).
TEST(Mp3Decoder, DamagedInputEndsCleanly) {
    TempDir dir;
    const std::vector<unsigned char> good = ReadBytes(Fixture("stereo-44100-128k.mp3"));
    // The good file with every 97th byte overwritten.
    auto damaged = good;
    for (size_t i = 50; i < damaged.size(); i += 97)
        damaged[i] ^= 0xA5;
    WriteBytes(dir.File("damaged.mp3"), damaged);
    WriteBytes(dir.File("header-only.mp3"), {0xFF, 0xFB, 0x90, 0x64});
    WriteBytes(dir.File("syncs.mp3"), std::vector<unsigned char>(5000, 0xFF));
    WriteBytes(dir.File("first-frame-cut.mp3"), {good.begin(), good.begin() + 200});
    struct Case {
        std::string path;
        bool opens;
        int duration;
    };
    const Case cases[] = {
        {Fixture("random-bytes.mp3"), false, 0},
        // 48483 bytes at 128 kbit/s: the damage leaves the headers' facts as they were.
        {dir.File("damaged.mp3"), true, 3},
        {dir.File("header-only.mp3"), false, 0}, // no room for the frame it announces
        {dir.File("syncs.mp3"), false, 0},
        {dir.File("first-frame-cut.mp3"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Decoded d = DecodeFile(c.path, 0, 2000);
        EXPECT_EQ(d.open, c.opens);
        EXPECT_EQ(d.duration, c.duration);
        if (d.open) {
            EXPECT_TRUE(d.endOfStream);
        }
    }
    const Decoded d = DecodeFile(dir.File("damaged.mp3"));
    EXPECT_GT(d.frames, 50); // most frames survive
}

// Offset of frame `n` of an MPEG-1 Layer III 44100 Hz stream that starts with a frame.
size_t FrameOffset(const std::vector<unsigned char>& bytes, int n) {
    size_t at = 0;
    for (int frame = 0; frame < n && at + 4 < bytes.size(); ++frame) {
        EXPECT_EQ(bytes[at], 0xFF) << "frame " << frame;
        const int kbps = mpeg::BitrateKbps(mpeg::kMpeg1, 3, bytes[at + 2] >> 4);
        const int padding = (bytes[at + 2] >> 1) & 1;
        at += size_t(144 * kbps * 1000 / 44100 + padding);
    }
    return at;
}

TEST(Mp3Decoder, BadCrcFrameBecomesSilenceAndKeepsItsTime) {
    std::vector<unsigned char> bytes = ReadBytes(Fixture("crc-44100.mp3"));
    // Spoil the CRC word of frame 10 (the two bytes after the header).
    const size_t at = FrameOffset(bytes, 10);
    ASSERT_EQ(bytes[at + 1] & 0x01, 0) << "frame 10 is not CRC-protected";
    bytes[at + 4] ^= 0xFF;
    TempDir dir;
    WriteBytes(dir.File("bad-crc.mp3"), bytes);

    const Decoded good = DecodeFile(Fixture("crc-44100.mp3"));
    const Decoded bad = DecodeFile(dir.File("bad-crc.mp3"));
    ASSERT_TRUE(bad.open);
    EXPECT_EQ(bad.frames, good.frames);
    EXPECT_EQ(bad.elapsed, good.elapsed);
    const auto left = testsupport::Channel(bad.pcm, 0);
    const auto ref = testsupport::Channel(good.pcm, 0);
    // The synthesis filter lets the previous frame ring into the first part of the muted
    // one; its second granule is silent.
    const size_t frame10 = 10 * 1152;
    EXPECT_LT(testsupport::Rms(left, frame10 + 600, 500), 1.0);
    EXPECT_GT(testsupport::Rms(ref, frame10 + 600, 500), 1000.0);
    // Frames away from it are untouched.
    EXPECT_EQ(testsupport::Rms(left, 20 * 1152, 1152), testsupport::Rms(ref, 20 * 1152, 1152));
}

// A damaged stretch between two frames of a real file costs the frames whose data it cut
// off (libmad's reservoir), whatever its length. One longer than a step may read (1 MiB
// without a frame sync) makes fills come back early while it is worked through, but the
// stream neither ends there nor decodes differently from a short stretch.
TEST(Mp3Decoder, LongDamagedStretchDecodesOnLikeAShortOne) {
    const std::vector<unsigned char> good = ReadBytes(Fixture("stereo-44100-128k.mp3"));
    const size_t cut = FrameOffset(good, 60);
    TempDir dir;
    auto damaged = [&](size_t junkBytes) {
        std::vector<unsigned char> file(good.begin(), good.begin() + long(cut));
        uint32_t x = 20261212;
        for (size_t i = 0; i < junkBytes; ++i) {
            x = x * 1103515245u + 12345u;
            const uint8_t b = uint8_t(x >> 24);
            file.push_back(b == 0xFF ? 0x7F : b); // no frame sync inside the damage
        }
        file.insert(file.end(), good.begin() + long(cut), good.end());
        const std::string path = dir.File("damaged-" + std::to_string(junkBytes) + ".mp3");
        WriteBytes(path, file);
        return DecodeFile(path);
    };
    const Decoded ref = DecodeFile(Fixture("stereo-44100-128k.mp3"));
    const Decoded small = damaged(1000);
    const Decoded large = damaged(1u << 20);
    ASSERT_TRUE(small.open && large.open);
    ASSERT_TRUE(large.endOfStream);
    EXPECT_EQ(small.shortFills, 0);
    EXPECT_GE(large.shortFills, int((1u << 20) / CMp3Decoder::kStepInput) - 1);
    EXPECT_GE(small.frames, ref.frames - 2);
    EXPECT_EQ(large.frames, small.frames);
    EXPECT_EQ(large.elapsed, small.elapsed);
    EXPECT_EQ(large.pcm, small.pcm);
    // Up to the damage, the file's own PCM.
    const long before = long(cut / 418) * 1152 * 2;
    EXPECT_TRUE(std::equal(ref.pcm.begin(), ref.pcm.begin() + before, large.pcm.begin()));
}

// A 4096-byte ID3v2 tag, then 128 kbit/s 44100 Hz frames up to 5000000 bytes.
TEST(Mp3Decoder, EstimateOfALongFileWithTag) {
    std::vector<unsigned char> frames = ReadBytes(Fixture("stereo-44100-128k.mp3"));
    std::vector<unsigned char> tagged = ReadBytes(Fixture("id3v2-4096.mp3"));
    std::vector<unsigned char> file(tagged.begin(), tagged.begin() + 4096);
    while (file.size() < 5000000)
        file.insert(file.end(), frames.begin(), frames.end());
    file.resize(5000000);
    TempDir dir;
    WriteBytes(dir.File("long.mp3"), file);
    auto d = std::make_unique<CMp3Decoder>();
    d->Open(dir.File("long.mp3").c_str());
    ASSERT_EQ(d->m_bOpen.load(), 1);
    EXPECT_EQ(d->AudioStart(), 4096u);
    EXPECT_EQ(d->JunkBytes(), 0u);
    // Frame size 417.96 bytes: 4995904 bytes are 312.24 s. The 26 ms-per-frame rule of
    // thumb (417 bytes, 11980 frames) said 311: the estimate stays within a second of it.
    EXPECT_EQ(d->m_nDuration.load(), 312);
    const uint32_t B = (128000 / 1000) * 144000 / 44100, F = (5000000 - 4096) / B;
    EXPECT_EQ(B, 417u);
    EXPECT_LE(std::abs(d->m_nDuration.load() - int(F * 26 / 1000)), 1);
}

// An ID3v2 tag: header, `size` bytes of zero body, and a footer when flags hold 0x10.
std::vector<unsigned char> Id3v2(unsigned char major, unsigned char flags, uint32_t size) {
    std::vector<unsigned char> tag = {'I', 'D', '3', major, 0, flags};
    for (int shift : {21, 14, 7, 0})
        tag.push_back(uint8_t(size >> shift & 0x7F));
    const std::vector<unsigned char> footer = {'3',    'D',    'I',    tag[3], tag[4],
                                               tag[5], tag[6], tag[7], tag[8], tag[9]};
    tag.resize(10 + size, 0);
    if (flags & 0x10)
        tag.insert(tag.end(), footer.begin(), footer.end());
    return tag;
}

// The audio starts past every ID3v2 tag in front, one after another, each with its footer;
// a header that is not a well-formed tag's is junk before the first frame.
TEST(Mp3Decoder, AudioStartsPastEveryLeadingId3v2Tag) {
    struct Case {
        const char* name;
        std::vector<std::vector<unsigned char>> tags;
        uint32_t tagEnd, junk;
    };
    std::vector<unsigned char> notATag = Id3v2(3, 0, 16);
    notATag[7] = 0x80; // a size byte with its top bit set
    const Case cases[] = {
        {"one tag", {Id3v2(3, 0, 100)}, 110, 0},
        {"a tag with a footer, then another", {Id3v2(4, 0x10, 50), Id3v2(3, 0, 20)}, 100, 0},
        {"not a tag", {notATag}, 0, 26},
    };
    const std::vector<unsigned char> audio = ReadBytes(Fixture("stereo-44100-128k.mp3"));
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> file;
        for (const auto& tag : c.tags)
            file.insert(file.end(), tag.begin(), tag.end());
        file.insert(file.end(), audio.begin(), audio.end());
        WriteBytes(dir.File("tagged.mp3"), file);
        const Decoded d = DecodeFile(dir.File("tagged.mp3"));
        ASSERT_TRUE(d.open);
        EXPECT_EQ(d.audioStart, c.tagEnd);
        EXPECT_EQ(d.junk, c.junk);
        EXPECT_EQ(d.duration, 3);
    }
}

TEST(Mp3Decoder, EstimateLeavesOutAnId3v1Tag) {
    // 47999 audio bytes are 2.99994 s at 128 kbit/s; with the 128-byte tag counted the
    // estimate would say 3.
    std::vector<unsigned char> file = ReadBytes(Fixture("stereo-44100-128k.mp3"));
    file.resize(47999);
    std::vector<unsigned char> tag(128, ' ');
    std::memcpy(tag.data(), "TAG", 3);
    file.insert(file.end(), tag.begin(), tag.end());
    TempDir dir;
    WriteBytes(dir.File("v1.mp3"), file);
    const Decoded d = DecodeFile(dir.File("v1.mp3"));
    ASSERT_TRUE(d.open);
    EXPECT_EQ(d.duration, 2);
    EXPECT_TRUE(d.endOfStream);
}

TEST(Mp3Decoder, DecodedToneShowsInItsBand) {
    // 3445.3125 Hz is bin 10 of a 128-sample block at 44100 Hz: band 9 in the player's
    // band table, the highest of all.
    const Decoded d = DecodeFile(Fixture("tone-bin10-44100.mp3"));
    ASSERT_TRUE(d.open);
    auto decoder = std::make_unique<CMp3Decoder>(); // its analyser, as Open configures it
    decoder->Open(Fixture("tone-bin10-44100.mp3").c_str());
    double block[128];
    for (int j = 0; j < 128; ++j)
        block[j] = d.pcm[2 * (20000 + j)];
    decoder->m_Analyzer.Process(block);
    decoder->m_Analyzer.GetBands(0, 42, decoder->m_nBands);
    int best = 0;
    for (int i = 1; i <= 42; ++i)
        if (decoder->m_nBands[i].load() > decoder->m_nBands[best].load())
            best = i;
    EXPECT_EQ(best, 9);
    EXPECT_GT(decoder->m_nBands[9].load(), 60); // a -6 dBFS tone: about 69
}

} // namespace
