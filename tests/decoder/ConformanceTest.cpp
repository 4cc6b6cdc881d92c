// The MPEG audio conformance bitstreams of the public test data (minimp3's vector set),
// decoded through CMp3Decoder and compared with their reference PCM.
#include "DecodeHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace dectest;

namespace {

const std::string kDir = std::string(MELODECK_TESTDATA) + "/minimp3-vectors/";

struct Vector {
    std::string file, ref;
    int libmadFrames = -1;  // frames libmad output, measured when the set was prepared
    double libmadPsnr = -1; // PSNR libmad reached against the reference, when compared
    bool needsIgnoreCrc = false;
};

std::vector<std::string> SplitCsvLine(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char ch : line) {
        if (ch == '"')
            quoted = !quoted;
        else if (ch == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += ch;
    }
    return fields;
}

// The number after `key` in `text`, or `missing`.
double NumberAfter(const std::string& text, const std::string& key, double missing) {
    const size_t at = text.find(key);
    return at == std::string::npos ? missing : std::atof(text.c_str() + at + key.size());
}

std::vector<Vector> LoadVectors() {
    std::vector<Vector> out;
    std::ifstream in(kDir + "vectors.csv");
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        auto f = SplitCsvLine(line);
        if (f.size() < 12)
            continue;
        Vector v;
        v.file = f[0];
        v.ref = f[2];
        v.libmadFrames = int(NumberAfter(f[11], "libmad frames=", -1));
        v.libmadPsnr = NumberAfter(f[11], "psnr=", -1);
        v.needsIgnoreCrc = f[11].find("IGNORECRC") != std::string::npos;
        out.push_back(v);
    }
    return out;
}

// Decodes frame by frame through ReadPcm (each call on an empty ring yields one whole
// frame), keeping each frame's own channel count as the references do.
struct FrameDecode {
    bool open = false;
    int frames = 0;
    std::vector<int16_t> native;
};

FrameDecode DecodeNative(const std::string& path) {
    FrameDecode r;
    auto d = std::make_unique<CMp3Decoder>();
    d->Open(path.c_str());
    r.open = d->m_bOpen.load() == 1;
    if (!r.open)
        return r;
    char buf[4608];
    for (int guard = 0; guard < 100000; ++guard) {
        const unsigned got = d->ReadPcm(buf, sizeof buf);
        if (d->m_bEndOfStream.load() == 1)
            break;
        const bool mono = d->m_Frame.header.mode == MAD_MODE_SINGLE_CHANNEL;
        for (unsigned j = 0; j + 3 < got; j += 4) {
            const auto* s = reinterpret_cast<const unsigned char*>(buf + j);
            r.native.push_back(int16_t(uint16_t(s[0] | s[1] << 8)));
            if (!mono)
                r.native.push_back(int16_t(uint16_t(s[2] | s[3] << 8)));
        }
    }
    r.frames = d->Frames();
    return r;
}

std::vector<int16_t> ReadPcmFile(const std::string& path) {
    auto bytes = ReadBytes(path);
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return out;
}

// The vectors whose first frame is a Xing/Info header frame (a header that does not fit its
// frame, as in l3-nonstandard-vbrtag-oob-read, makes an ordinary frame).
const std::set<std::string> kHeaderFrameFirst = {
    "l3-nonstandard-sin1k0db_lame_vbrtag.bit", "l3-nonstandard-vbrtag-empty.bit",
    "l3-nonstandard-vbrtag-noframes.bit", "l3-nonstandard-vbrtag-only.bit"};

TEST(Conformance, VectorsMatchTheirReferences) {
    const auto vectors = LoadVectors();
    ASSERT_FALSE(vectors.empty()) << "no conformance vectors in " << kDir;
    int compared = 0;
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.file);
        const FrameDecode d = DecodeNative(kDir + v.file);
        // Every stream ends; the frame count is libmad's own, less the frame of an encoder's
        // VBR header, which is never decoded (the references hold nothing for it either).
        if (v.libmadFrames >= 0 && !v.needsIgnoreCrc) {
            const int frames = v.libmadFrames - (kHeaderFrameFirst.count(v.file) ? 1 : 0);
            EXPECT_EQ(d.frames, frames);
            EXPECT_EQ(d.open, frames > 0);
        }
        if (v.ref.empty() || v.libmadPsnr < 0 || v.needsIgnoreCrc)
            continue; // robustness only: no reference, or one made with other options
        const auto ref = ReadPcmFile(kDir + v.ref);
        const size_t count = std::min(ref.size(), d.native.size());
        ASSERT_GT(count, 0u);
        // Threshold 90 dB: the shift without rounding costs about 3 dB against the rounded
        // references (93-94 dB). Streams where libmad itself departs from the reference
        // (l3-si_huff, l3-test46) must stay where libmad is.
        const double threshold = v.libmadPsnr >= 90 ? 90.0 : v.libmadPsnr - 1.0;
        int maxDiff = 0;
        const double psnr = Psnr(d.native.data(), ref.data(), count, &maxDiff);
        EXPECT_GE(psnr, threshold) << "max diff " << maxDiff;
        ++compared;
    }
    EXPECT_GT(compared, 40);
}

} // namespace
