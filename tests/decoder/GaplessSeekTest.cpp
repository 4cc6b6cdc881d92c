// The decoder's trimming of the encoder's delay and padding (three files cut from one tone
// join into the tone whole) and its seeking (to the sample, through a frame index, by frame
// arithmetic, through a Xing seek table, or at the mean bit rate).
#include "DecodeHelpers.h"
#include "Pcm.h"
#include "engine/FrameIndex.h"
#include "engine/Mp3Decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

using namespace dectest;

namespace {

// The first `count` samples of the left channel of a decoding.
std::vector<double> Left(const Decoded& d, size_t count) {
    std::vector<double> out(count);
    for (size_t i = 0; i < count && 2 * i < d.pcm.size(); ++i)
        out[i] = d.pcm[2 * i];
    return out;
}

// `count` samples per channel from an open decoder, as the player asks for them.
std::vector<int16_t> Read(CMp3Decoder& d, size_t count) {
    std::vector<char> bytes(count * 4);
    for (unsigned got = 0; got < bytes.size();)
        got += d.FillBuffer(bytes.data() + got, unsigned(bytes.size()) - got);
    std::vector<int16_t> pcm(count * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
    return pcm;
}

} // namespace

// Three files cut from one 440 Hz tone at samples that are no frame boundaries, decoded one
// after another: exactly the tone's 132300 samples, each part in the phase of the whole
// within half a sample (a sample lost or added at a join is a whole one), and no stretch
// strays from the sine that fits the whole: at the joins only the encoder's own smearing of
// the cut (a few percent; a gap of silence would be all of it), elsewhere under 2 %.
TEST(Mp3Gapless, ThreePartsOfOneToneJoinWhole) {
    std::vector<double> joined;
    std::vector<size_t> starts;
    const size_t lengths[] = {44707, 44806, 42787};
    for (int i = 1; i <= 3; ++i) {
        const Decoded d =
            DecodeFile(Fixture("tone-440hz-3s-part" + std::to_string(i) + "-of-3.mp3"));
        ASSERT_TRUE(d.open);
        ASSERT_EQ(d.total, lengths[i - 1]) << "part " << i;
        ASSERT_TRUE(d.endOfStream);
        const std::vector<double> part = Left(d, size_t(d.total));
        starts.push_back(joined.size());
        joined.insert(joined.end(), part.begin(), part.end());
    }
    ASSERT_EQ(joined.size(), 132300u);
    starts.push_back(joined.size());

    // Least squares fits of a 440 Hz sine, in the whole's sample numbering.
    const double w = 2 * M_PI * 440.0 / 44100.0;
    struct Fit {
        double a, b;
    };
    auto fit = [&](size_t from, size_t to) {
        double ss = 0, sc = 0;
        for (size_t n = from; n < to; ++n) {
            ss += joined[n] * std::sin(w * double(n));
            sc += joined[n] * std::cos(w * double(n));
        }
        return Fit{2 * ss / double(to - from), 2 * sc / double(to - from)};
    };
    const Fit whole = fit(0, joined.size());
    const double amplitude = std::hypot(whole.a, whole.b);
    EXPECT_GT(amplitude, 10000);
    // The tone starts at phase 0: the first sample out is the first sample encoded.
    EXPECT_NEAR(std::atan2(whole.b, whole.a) / w, 0.0, 0.5);
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const Fit part = fit(starts[i], starts[i + 1]);
        EXPECT_NEAR(std::atan2(part.b, part.a) / w, 0.0, 0.5) << "part " << i + 1 << ", in samples";
    }

    double worst = 0, worstAtJoin = 0;
    constexpr size_t kWindow = 256;
    for (size_t at = 0; at + kWindow <= joined.size(); at += kWindow / 2) {
        double e = 0;
        for (size_t n = at; n < at + kWindow; ++n) {
            const double r =
                joined[n] - whole.a * std::sin(w * double(n)) - whole.b * std::cos(w * double(n));
            e += r * r;
        }
        const double rms = std::sqrt(e / kWindow) / amplitude;
        bool nearCut = false;
        for (size_t s : starts)
            nearCut |= at < s + 1024 && s < at + kWindow + 1024;
        (nearCut ? worstAtJoin : worst) = std::max(nearCut ? worstAtJoin : worst, rms);
    }
    EXPECT_LT(worst, 0.02) << "residual relative to the tone";
    EXPECT_LT(worstAtJoin, 0.1) << "residual at a join";
}

// A file without the encoder's record is played whole: every frame, nothing trimmed.
TEST(Mp3Gapless, FileWithoutEncoderRecordPlaysWhole) {
    const Decoded d = DecodeFile(Fixture("stereo-44100-128k.mp3"));
    ASSERT_TRUE(d.open);
    EXPECT_EQ(d.total, 0u);
    EXPECT_EQ(Mpg123(Fixture("stereo-44100-128k.mp3")).size(), size_t(d.frames) * 1152 * 2);
}

struct SeekCase {
    const char* file;
    unsigned rate;
    enum How { kIndex, kArithmetic, kEstimate } how;
};

class Mp3Seek : public ::testing::TestWithParam<SeekCase> {};

// Seeks to points inside each second of the tone steps: the PCM that follows is the tone of
// that second; where the frame is known exactly (an index, or a constant bit rate) it is the
// very PCM that decoding from the start gives at that sample, so the join holds no click,
// noise or silence.
TEST_P(Mp3Seek, LandsOnTheAskedSample) {
    const SeekCase& c = GetParam();
    const std::string path = Fixture(c.file);
    const Decoded whole = DecodeFile(path);
    ASSERT_TRUE(whole.open);
    const double tones[] = {400, 600, 800, 1000, 1200};
    for (double seconds : {3.25, 0.6, 1.05, 4.5, 2.3}) {
        SCOPED_TRACE("seek to " + std::to_string(seconds) + " s");
        CMp3Decoder d;
        d.Open(path.c_str());
        ASSERT_EQ(d.m_bOpen.load(), 1);
        CFrameIndex index;
        if (c.how == SeekCase::kIndex) {
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_TRUE(index.Scan(fd, d.FirstAudioFrame(), d.AudioEnd(), d.FirstHeader()));
            close(fd);
        }
        // Some playing first, as a user seeks during a track.
        Read(d, c.rate / 3);
        const uint64_t sample = uint64_t(seconds * c.rate);
        ASSERT_TRUE(d.Seek(sample, c.how == SeekCase::kIndex ? &index : nullptr));
        EXPECT_EQ(d.m_nElapsed.load(), int(seconds));
        const size_t count = c.rate / 8;
        const std::vector<int16_t> got = Read(d, count);
        const auto left = testsupport::Channel(got, 0);
        EXPECT_NEAR(testsupport::DominantFrequency(left, int(c.rate)), tones[int(seconds)], 10);
        if (c.how != SeekCase::kEstimate) {
            ASSERT_LE(2 * (sample + count), whole.pcm.size());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], whole.pcm[2 * sample + i]) << "at sample " << i / 2;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp3Seek,
    ::testing::Values(
        SeekCase{"steps-1s-tones-5s-cbr64-44100.mp3", 44100, SeekCase::kArithmetic},
        SeekCase{"steps-1s-tones-5s-cbr64-44100.mp3", 44100, SeekCase::kIndex},
        SeekCase{"steps-1s-tones-5s-cbr32-22050-mpeg2.mp3", 22050, SeekCase::kArithmetic},
        SeekCase{"steps-1s-tones-5s-vbr-xing-44100.mp3", 44100, SeekCase::kIndex},
        SeekCase{"steps-1s-tones-5s-vbr-xing-44100.mp3", 44100, SeekCase::kEstimate},
        SeekCase{"steps-1s-tones-5s-vbr-no-header-44100.mp3", 44100, SeekCase::kIndex},
        SeekCase{"steps-1s-tones-5s-vbr-no-header-44100.mp3", 44100, SeekCase::kEstimate}),
    [](const ::testing::TestParamInfo<SeekCase>& info) {
        std::string n = info.param.file;
        n = n.substr(0, n.size() - 4) + "_" +
            (info.param.how == SeekCase::kIndex        ? "index"
             : info.param.how == SeekCase::kArithmetic ? "arithmetic"
                                                       : "estimate");
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// Past the end the stream is over at once; back from there it plays again.
TEST(Mp3Seek, PastTheEndEndsAndBackPlays) {
    const std::string path = Fixture("steps-1s-tones-5s-cbr64-44100.mp3");
    CMp3Decoder d;
    d.Open(path.c_str());
    ASSERT_EQ(d.m_bOpen.load(), 1);
    ASSERT_TRUE(d.Seek(d.TotalSamples() + 5000));
    const std::vector<int16_t> after = Read(d, 1000);
    EXPECT_EQ(d.m_bEndOfStream.load(), 1);
    for (int16_t s : after)
        ASSERT_EQ(s, 0);
    ASSERT_TRUE(d.Seek(44100 / 2));
    EXPECT_EQ(d.m_bEndOfStream.load(), 0);
    const auto left = testsupport::Channel(Read(d, 4410), 0);
    EXPECT_NEAR(testsupport::DominantFrequency(left, 44100), 400, 10);
}

// The index holds every frame of the stream: as many as decoding finds.
TEST(Mp3Seek, IndexCountsEveryFrame) {
    for (const char* file :
         {"steps-1s-tones-5s-vbr-xing-44100.mp3", "steps-1s-tones-5s-vbr-no-header-44100.mp3",
          "steps-1s-tones-5s-cbr32-22050-mpeg2.mp3", "truncated-last-frame.mp3"}) {
        const std::string path = Fixture(file);
        CMp3Decoder d;
        d.Open(path.c_str());
        ASSERT_EQ(d.m_bOpen.load(), 1) << file;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        CFrameIndex index;
        ASSERT_TRUE(index.Scan(fd, d.FirstAudioFrame(), d.AudioEnd(), d.FirstHeader())) << file;
        close(fd);
        EXPECT_EQ(int(index.Frames()), DecodeFile(path).frames) << file;
        EXPECT_EQ(index.Offset(0), d.FirstAudioFrame()) << file;
    }
}
