// mdprobe decode and mdprobe bands, run as the program itself.
#include "DecodeHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace dectest;

namespace {

// The program has to be built at this path before the tests run, otherwise the shell finds no
// command and RunShell returns 127.
const std::string kProbe = std::string(MELODECK_BINARY_DIR) + "/tools/mdprobe/mdprobe";

// Runs a shell command; returns its exit status.
int RunShell(const std::string& cmd) {
    // system() gives a wait status, not the exit code, so it is unpacked here. A shell that did
    // not exit normally yields -1, which equals none of the statuses the tests expect.
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Mdprobe, DecodeWritesTheDeliveredPcmAndASummary) {
    struct Case {
        const char* file;
        int status;
        const char* summary;
    };
    // Elapsed is whole seconds of decoded frames: 126 * 1152 / 48000 = 3.02 and 117 * 576 / 22050
    // = 3.06, both cut to 3.
    const Case cases[] = {
        {"stereo-48000-128k.mp3", 0, "open=1 rate=48000 mode=2 duration=3 frames=126 elapsed=3\n"},
        {"mono-22050-32k-mpeg2.mp3", 0,
         "open=1 rate=22050 mode=0 duration=3 frames=117 elapsed=3\n"},
        {"no-sync.mp3", 1, "open=0 rate=0 mode=0 duration=0 frames=0 elapsed=0\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = dir.File("out.pcm"), err = dir.File("err.txt");
        // PCM and summary go to separate files, and each run truncates them, so no case sees the
        // output of the one before.
        EXPECT_EQ(RunShell(kProbe + " decode '" + Fixture(c.file) + "' >" + out + " 2>" + err),
                  c.status);
        EXPECT_EQ(ReadText(err), c.summary);
        // The bytes are those FillBuffer delivers in 1/15 s blocks.
        const Decoded d = DecodeFile(Fixture(c.file));
        const auto bytes = ReadBytes(out);
        ASSERT_EQ(bytes.size(), d.pcm.size() * 2);
        for (size_t i = 0; i < d.pcm.size(); ++i)
            ASSERT_EQ(int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8)), d.pcm[i]) << i;
    }
}

TEST(Mdprobe, BandsPrintsOneLinePerBlock) {
    TempDir dir;
    // Block 1: silence; block 2: a full-scale sine on bin 10; then half a block (ignored).
    std::vector<unsigned char> pcm;
    // Samples are written as 16 bits, low byte first; -2 becomes FE FF.
    auto put = [&](int v) {
        pcm.push_back(uint8_t(v & 0xFF));
        pcm.push_back(uint8_t((v >> 8) & 0xFF));
    };
    for (int j = 0; j < 128; ++j)
        put(0);
    // Ten whole cycles fit the 128 samples, so the block starts and ends in step with the sine.
    for (int j = 0; j < 128; ++j)
        put(int(std::lround(32767 * std::sin(2 * M_PI * 10 * j / 128.0))));
    for (int j = 0; j < 64; ++j)
        put(1000);
    WriteBytes(dir.File("in.pcm"), pcm);
    ASSERT_EQ(RunShell(kProbe + " bands <" + dir.File("in.pcm") + " >" + dir.File("out.txt")), 0);
    std::istringstream lines(ReadText(dir.File("out.txt")));
    std::vector<std::vector<int>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        rows.emplace_back();
        for (int v; fields >> v;)
            rows.back().push_back(v);
    }
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 43u);
    ASSERT_EQ(rows[1].size(), 43u);
    EXPECT_EQ(rows[0], std::vector<int>(43, 0));
    // The values around the peak are lopsided, 69 below it and 24 above, so columns shifted or
    // mirrored by mistake fail here.
    EXPECT_EQ(rows[1][9], 75);
    EXPECT_EQ(rows[1][8], 69);
    EXPECT_EQ(rows[1][7], 24);
    EXPECT_EQ(rows[1][10], 24);
}

} // namespace
