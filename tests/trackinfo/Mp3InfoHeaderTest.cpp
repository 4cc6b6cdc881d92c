#include "TagBytes.h"
#include "TempFolder.h"
#include "trackinfo/Mp3Info.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

struct HeaderCase {
    const char* name;
    std::string bytes; // the file's bytes
    const char *encoding, *bitrate, *frequency, *channels;
    int frameLength;
    int seconds;
};

std::string Filler(size_t n) {
    return std::string(n, '\x11');
}

TEST(Mp3InfoHeader, FirstHeaderTexts) {
    const HeaderCase cases[] = {
        {"MPEG-1 Layer III 128k 44.1k mono", "\xFF\xFB\x90\xC4" + Filler(2000), "MPEG1 Layer 3",
         "128kbps", "44100Hz", "单声道", 417, 0},
        {"joint stereo", "\xFF\xFB\x90\x44" + Filler(100), "MPEG1 Layer 3", "128kbps", "44100Hz",
         "联合立体声", 417, 0},
        {"dual channel, padded", "\xFF\xFB\x92\x84" + Filler(100), "MPEG1 Layer 3", "128kbps",
         "44100Hz", "双声道", 418, 0},
        {"stereo", "\xFF\xFB\x90\x04" + Filler(100), "MPEG1 Layer 3", "128kbps", "44100Hz",
         "立体声", 417, 0},
        {"MPEG-1 Layer II table", "\xFF\xFD\x90\x04" + Filler(100), "MPEG1 Layer 2", "160kbps",
         "44100Hz", "立体声", 522, 0},
        {"MPEG-1 Layer I", "\xFF\xFF\x90\x04" + Filler(100), "MPEG1 Layer 1", "288kbps", "44100Hz",
         "立体声", 312, 0},
        {"MPEG-2 Layer III 24k", "\xFF\xF3\x84\x64" + Filler(100), "MPEG2 Layer 3", "64kbps",
         "24000Hz", "联合立体声", 192, 0},
        {"MPEG-2.5 8k", "\xFF\xE3\x88\xC0" + Filler(100), "MPEG2.5 Layer 3", "64kbps", "8000Hz",
         "单声道", 576, 0},
        {"sync found at the second 0xFF", "\xFF\x12\xFF\xE3\x88\xC0" + Filler(100),
         "MPEG2.5 Layer 3", "64kbps", "8000Hz", "单声道", 576, 0},
        // A UTF-16 title's byte order mark FF FE would pass for a frame sync: the tag is
        // passed over, not searched.
        {"ID3v2 tag holding FF FE in front",
         std::string("ID3\x03\x00\x00\x00\x00\x00\x14"
                     "TIT2\x00\x00\x00\x05\x00\x00\x01\xFF\xFEt\x00\x00\x00\x00\x00\x00",
                     30) +
             "\xFF\xFB\x90\xC4" + Filler(100),
         "MPEG1 Layer 3", "128kbps", "44100Hz", "单声道", 417, 0},
        {"free format", std::string("\xFF\xFB\x00\xC4", 4) + Filler(100000), "MPEG1 Layer 3",
         "free format", "44100Hz", "单声道", 0, 0},
        {"bitrate index 15", "\xFF\xFB\xF0\xC4" + Filler(100000), "MPEG1 Layer 3", "invalid",
         "44100Hz", "单声道", 0, 0},
        {"sample-rate index 3", "\xFF\xFB\x9C\xC4" + Filler(100000), "MPEG1 Layer 3", "128kbps",
         "reserved", "单声道", 0, 0},
        {"reserved version and layer", "\xFF\xE9\x90\xC4" + Filler(100000), "MPEG reserved",
         "invalid", "reserved", "单声道", 0, 0},
        {"header cut by the end of the file", std::string("\x00\xFF\xFB", 3), "MPEG1 Layer 3",
         "free format", "44100Hz", "立体声", 0, 0},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "h.mp3";
        WriteFile(path, c.bytes);
        CMp3Info info;
        ASSERT_TRUE(info.Open(path, true));
        ASSERT_TRUE(info.ReadHeader());
        EXPECT_FALSE(info.IsOpen());
        EXPECT_EQ(info.GetEncoding(), c.encoding);
        EXPECT_EQ(info.GetBitrate(), c.bitrate);
        EXPECT_EQ(info.GetFrequency(), c.frequency);
        EXPECT_EQ(info.GetChannels(), c.channels);
        EXPECT_EQ(info.GetFrameLength(), c.frameLength);
        if (c.frameLength == 0) {
            EXPECT_EQ(info.GetSeconds(), 0);
        }
    }
}

TEST(Mp3InfoHeader, NoHeaderMeansNoTextsAndNoTime) {
    const std::string cases[] = {
        "", std::string(40000, '\0'),
        std::string(20000, 'x') + "\xFF", // 0xFF as the very last byte
        "\xFF\x12\xFF\x7F",               // no byte >= 0xE0 after a 0xFF
    };
    TempFolder dir;
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        std::string path = dir / "none.mp3";
        WriteFile(path, bytes);
        CMp3Info info;
        ASSERT_TRUE(info.Open(path, true));
        EXPECT_FALSE(info.ReadHeader());
        EXPECT_FALSE(info.IsOpen());
        EXPECT_EQ(info.GetEncoding(), "");
        EXPECT_EQ(info.GetSeconds(), 0);
    }
}

// The search reads through a buffer; a sync whose two bytes straddle a block boundary, or
// a lone 0xFF at the end of a block, must give what a byte-by-byte search gives.
TEST(Mp3InfoHeader, SearchAcrossBlockBoundaries) {
    TempFolder dir;
    for (size_t at : {16382u, 16383u, 16384u, 32767u, 50000u}) {
        SCOPED_TRACE(at);
        std::string bytes = Filler(at) + "\xFF\xF3\x84\x64" + Filler(1000);
        if (at > 10)
            bytes[at - 1] = '\xFF'; // a 0xFF followed by another 0xFF: the first one is it
        std::string path = dir / "b.mp3";
        WriteFile(path, bytes);
        CMp3Info info;
        ASSERT_TRUE(info.Open(path, true));
        ASSERT_TRUE(info.ReadHeader());
        // The sync is the earlier 0xFF, so the header read is FF FF F3 84.
        EXPECT_EQ(info.GetEncoding(), "MPEG1 Layer 1");
    }
}

// The header read on adding a row searches as far as the decoder does on opening: a frame
// within 8 MiB of zeros is found, one beyond is not (so a huge file without frames is not
// read to its end).
TEST(Mp3InfoHeader, TheSearchForTheFirstFrameIsBounded) {
    TempFolder dir;
    const std::string frame = std::string("\xFF\xFB\x90\xC4") + Filler(413);
    for (const auto& [zeros, found] :
         {std::pair<size_t, bool>{(8u << 20) - 4096, true}, {(8u << 20) + 65536, false}}) {
        SCOPED_TRACE(zeros);
        const std::string path = dir / "late.mp3";
        WriteFile(path, std::string(zeros, '\0') + frame + frame);
        CMp3Info info;
        ASSERT_TRUE(info.Open(path, true));
        EXPECT_EQ(info.ReadHeader(), found);
        EXPECT_EQ(info.GetEncoding(), found ? "MPEG1 Layer 3" : "");
    }
}

// `frames` frames of MPEG-1 Layer III at 128 kbit/s, 44100 Hz (417 bytes, no padding), the
// header of every fifth one damaged to say 320 kbit/s.
std::string DamagedCbr(int frames) {
    std::string bytes;
    for (int i = 0; i < frames; ++i)
        bytes += (i % 5 == 4 ? "\xFF\xFB\xE0\xC4" : "\xFF\xFB\x90\xC4") + Filler(413);
    return bytes;
}

struct DurationCase {
    const char* name;
    std::string bytes;
    int seconds;
};

TEST(Mp3InfoHeader, DurationFromTrueFrameFacts) {
    const std::string cbr128 = "\xFF\xFB\x90\xC4";
    TagFields tag;
    tag.title = "t";
    const DurationCase cases[] = {
        // The older estimate gives (4170000 / 417) x 26 / 1000 = 260 here.
        {"MPEG-1 Layer III 44.1 kHz CBR", cbr128 + Filler(4170000 - 4), 260},
        {"ID3v1 bytes are not audio", cbr128 + Filler(4170000 - 4) + TagBytes(tag), 260},
        {"bytes before the first frame are not audio", Filler(64000) + cbr128 + Filler(160000), 10},
        // MPEG-2 at 24 kHz, 64 kbit/s: 8000 bytes a second.
        {"MPEG-2 CBR", "\xFF\xF3\x84\x64" + Filler(80000 - 4), 10},
        // 48 kHz, 128 kbit/s.
        {"MPEG-1 48 kHz", "\xFF\xFB\x94\x64" + Filler(160000 - 4), 10},
        // Frames of 417 bytes; a damaged header (claiming 320 kbit/s) in every fifth one does
        // not make the bit rate look variable.
        {"CBR with damaged headers", DamagedCbr(10000), 260},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "d.mp3";
        WriteFile(path, c.bytes);
        CMp3Info info;
        ASSERT_TRUE(info.Open(path, true));
        ASSERT_TRUE(info.ReadHeader());
        EXPECT_EQ(info.GetSeconds(), c.seconds);
    }
}

// A stream whose bit rate varies, without a VBR header: 2 s of silence in the smallest
// frames, then 30 s of a tone (1226 frames, 32.03 s). At the first frame's 32 kbit/s it
// would last 38 s; measured across the file it comes within two seconds.
TEST(Mp3InfoHeader, VbrWithoutAVbrHeaderIsMeasuredAcrossTheFile) {
    CMp3Info info;
    ASSERT_TRUE(info.Open(
        std::string(MELODECK_FIXTURES) + "/mp3/vbr-no-header-2s-silence-30s-tone-44100.mp3", true));
    ASSERT_TRUE(info.ReadHeader());
    EXPECT_EQ(info.GetBitrate(), "32kbps"); // the first frame's, as shown
    EXPECT_NEAR(info.GetSeconds(), 1226 * 1152 / 44100.0, 2.0);
}

std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cols;
    std::stringstream in(line);
    std::string col;
    while (std::getline(in, col, ','))
        cols.push_back(col);
    return cols;
}

// Every file of node-mp3-header: the first frame's facts and the playing time from its
// Info/Xing frame count.
TEST(Mp3InfoHeader, SpreakerFilesMatchExpectedCsv) {
    const std::string dir = std::string(MELODECK_TESTDATA) + "/mp3-spreaker-node-mp3-header/";
    std::ifstream csv(dir + "expected.csv");
    ASSERT_TRUE(csv.is_open());
    std::string line;
    std::getline(csv, line);
    std::vector<std::string> head = SplitCsv(line);
    auto col = [&](const std::vector<std::string>& row, const std::string& name) {
        for (size_t i = 0; i < head.size(); ++i)
            if (head[i] == name)
                return row.at(i);
        ADD_FAILURE() << "no column " << name;
        return std::string();
    };
    int files = 0;
    while (std::getline(csv, line)) {
        auto row = SplitCsv(line);
        SCOPED_TRACE(row[0]);
        ++files;
        CMp3Info info;
        ASSERT_TRUE(info.Open(dir + row[0], true));
        ASSERT_TRUE(info.ReadHeader());
        std::string version = col(row, "mpeg_version");
        EXPECT_EQ(info.GetEncoding(), "MPEG" + version + " Layer 3");
        EXPECT_EQ(info.GetBitrate(), col(row, "tag_frame_bitrate_kbps") + "kbps");
        EXPECT_EQ(info.GetFrequency(), col(row, "upstream_samplerate") + "Hz");
        std::string mode = col(row, "tag_frame_mode");
        EXPECT_EQ(info.GetChannels(), mode == "mono"    ? "单声道"
                                      : mode == "joint" ? "联合立体声"
                                                        : "立体声");
        EXPECT_EQ(info.GetFrameLength(), std::stoi(col(row, "upstream_frame_length")));
        long long frames = std::stoll(col(row, "upstream_xing_frames"));
        long long samples = std::stoll(col(row, "upstream_num_samples"));
        long long rate = std::stoll(col(row, "upstream_samplerate"));
        EXPECT_EQ(info.GetSeconds(), int(frames * samples / rate));
    }
    EXPECT_EQ(files, 14);
}

struct MutagenCase {
    const char* file;
    const char* encoding;
    int seconds;
};

TEST(Mp3InfoHeader, MutagenFiles) {
    const MutagenCase cases[] = {
        // CBR 32 kbit/s: (16384 - 1314 ID3v2 - 128 ID3v1) x 8 / 32000 = 3.7
        {"silence-44-s.mp3", "MPEG1 Layer 3", 3},
        {"silence-44-s-mpeg2.mp3", "MPEG2 Layer 3", 3},    // Xing: 3.68 s
        {"silence-44-s-mpeg25.mp3", "MPEG2.5 Layer 3", 3}, // Xing: 3.68 s
        {"xing.mp3", "MPEG1 Layer 3", 2},   // a stray "Xing" deep inside is not a VBR header
        {"vbri.mp3", "MPEG1 Layer 3", 222}, // VBRI frame count of the whole track
        {"lame397v9short.mp3", "MPEG2 Layer 3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CMp3Info info;
        ASSERT_TRUE(info.Open(std::string(MELODECK_TESTDATA) + "/mp3-mutagen/" + c.file, true));
        ASSERT_TRUE(info.ReadHeader());
        EXPECT_EQ(info.GetEncoding(), c.encoding);
        EXPECT_EQ(info.GetSeconds(), c.seconds);
    }
}

} // namespace
