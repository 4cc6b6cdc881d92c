// mdprobe play, run as the program itself against the private sound server.
#include "Process.h"
#include "SoundRig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Each test runs the probe as a child process and judges it by its exit status and the lines it
// printed. Status lines go through ParseStatus, which turns one line into elapsed and duration
// numbers and 32 band values, while the closing "stopped" line is compared as text. The fixture's
// setup needs the sound server before a test body may run.
const std::string kProbe = std::string(MELODECK_BINARY_DIR) + "/tools/mdprobe/mdprobe";
const std::string kFixtures = MELODECK_FIXTURES;

using Result = testsupport::CommandResult;
using testsupport::RunCommand;

// Parses "elapsed=S duration=T bands=b0,...,b31"; false when the line has another shape.
bool ParseStatus(const std::string& line, int* elapsed, int* duration, std::vector<int>* bands) {
    int used = 0;
    // %n is not counted in sscanf's result, so a full match still returns 2. For "elapsed=1
    // duration=3" the result is also 2, but used stays 0, which exposes the missing bands.
    if (std::sscanf(line.c_str(), "elapsed=%d duration=%d bands=%n", elapsed, duration, &used) !=
            2 ||
        used == 0)
        return false;
    bands->clear();
    const char* at = line.c_str() + used;
    for (int i = 0; i < 32; ++i) {
        int v = 0, n = 0;
        // The first 31 values must each be followed by a comma; without it %n is not reached and n
        // stays 0.
        if (std::sscanf(at, i < 31 ? "%d,%n" : "%d%n", &v, &n) != 1 || n == 0)
            return false;
        bands->push_back(v);
        at += n;
    }
    // Text left after the 32nd value, such as a 33rd band, makes the line invalid.
    return *at == '\0';
}

class MdprobePlay : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(testsupport::SoundRig::Get(), nullptr); }
};

TEST_F(MdprobePlay, PrintsStatusUntilTheEndOfTheStreamThenStops) {
    Result r = RunCommand(kProbe + " play " + kFixtures + "/mp3/stereo-44100-128k.mp3");
    EXPECT_EQ(r.status, 0);
    ASSERT_GE(r.lines.size(), 10u) << "a 3 s file gives a status line every 200 ms";
    EXPECT_EQ(r.lines.back(), "stopped error=0x0");
    int lastElapsed = 0, maxBand = 0;
    // The bound leaves out the last line, which is not a status line.
    for (size_t i = 0; i + 1 < r.lines.size(); ++i) {
        int elapsed = -1, duration = -1;
        std::vector<int> bands;
        ASSERT_TRUE(ParseStatus(r.lines[i], &elapsed, &duration, &bands)) << r.lines[i];
        EXPECT_EQ(duration, 3);
        EXPECT_GE(elapsed, lastElapsed);
        lastElapsed = elapsed;
        for (int b : bands)
            maxBand = std::max(maxBand, b);
    }
    EXPECT_EQ(lastElapsed, 3) << "stopped before the end of the stream";
    EXPECT_GT(maxBand, 30) << "the tones never showed in the bands";
}

TEST_F(MdprobePlay, StopsAfterTheGivenSeconds) {
    Result r = RunCommand(kProbe + " play " + kFixtures + "/mp3/stereo-44100-128k.mp3 1");
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), "stopped error=0x0");
    int elapsed = -1, duration = -1;
    std::vector<int> bands;
    ASSERT_GE(r.lines.size(), 2u);
    // The second line from the end is the last status; the size check above keeps the index from
    // wrapping.
    ASSERT_TRUE(ParseStatus(r.lines[r.lines.size() - 2], &elapsed, &duration, &bands));
    EXPECT_LE(elapsed, 1);
}

TEST_F(MdprobePlay, ReportsTheErrorOfAFileOrServerThatFails) {
    struct Case {
        std::string cmd;
        const char* last;
    } cases[] = {
        {kProbe + " play " + kFixtures + "/mp3/does-not-exist.mp3", "stopped error=0x8000"},
        {"PULSE_SERVER=unix:/nonexistent/native " + kProbe + " play " + kFixtures +
             "/mp3/stereo-44100-128k.mp3",
         "stopped error=0x8001"},
    };
    for (const auto& c : cases) {
        Result r = RunCommand(c.cmd);
        EXPECT_EQ(r.status, 1) << c.cmd;
        ASSERT_FALSE(r.lines.empty()) << c.cmd;
        EXPECT_EQ(r.lines.back(), c.last) << c.cmd;
    }
    // Bad arguments exit with 2, distinct from the 1 of a failed playback.
    EXPECT_EQ(RunCommand(kProbe + " play 2>/dev/null").status, 2);
    EXPECT_EQ(RunCommand(kProbe + " play x.mp3 -1 2>/dev/null").status, 2);
}

} // namespace
