// mdprobe mplay: its report lines while a file plays, and its answer for a bad file.
#include "Process.h"
#include "SoundRig.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

testsupport::CommandResult Mplay(const std::string& args) {
    // A bound on a hang: a run that never ends is cut off and fails.
    return testsupport::RunCommand("timeout 30 " + std::string(MELODECK_BINARY_DIR) +
                                   "/tools/mdprobe/mdprobe mplay " + args);
}

} // namespace

// It plays until the given seconds or the end of the stream, whichever comes first: a
// limit past the end ends with the stream, at its duration.
TEST(MdprobeMplay, ReportsThePositionUntilTheLimitOrTheEndThenRender) {
    ASSERT_NE(testsupport::SoundRig::Get(), nullptr) << "the sound rig did not start";
    struct Case {
        const char* args;
        double limit;
        bool toTheEnd; // the stream ends first
    };
    const Case cases[] = {
        {"tone-440-3s.wav 1.0 -600", 1.0, false},
        {"tone-440-3s.wav 5.0 -600", 5.0, true},
        {"a4-ocarina-3s.mid 5.0 -600", 5.0, true},
    };
    const std::string dir = MELODECK_FIXTURES "/media/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        testsupport::CommandResult r = Mplay(dir + c.args);
        ASSERT_GE(r.lines.size(), 3u);
        EXPECT_EQ(r.lines.back(), "render=1");
        EXPECT_EQ(r.status, 0);
        double last = -1, duration = -1;
        for (size_t i = 0; i + 1 < r.lines.size(); ++i) {
            double pos = -1, dur = -1;
            int running = -1, used = 0;
            ASSERT_EQ(std::sscanf(r.lines[i].c_str(), "position=%lf duration=%lf running=%d%n",
                                  &pos, &dur, &running, &used),
                      3)
                << r.lines[i];
            EXPECT_EQ(size_t(used), r.lines[i].size()) << r.lines[i];
            EXPECT_NEAR(dur, 3.0, 0.05);
            EXPECT_EQ(running, 1);
            EXPECT_GE(pos, last);
            last = pos;
            duration = dur;
        }
        if (c.toTheEnd) {
            EXPECT_EQ(last, duration);
        } else {
            EXPECT_GE(last, c.limit);
            EXPECT_LT(last, c.limit + 0.5);
        }
    }
}

TEST(MdprobeMplay, ABadFileIsNotRendered) {
    testsupport::CommandResult bad = Mplay(MELODECK_FIXTURES "/media/not-audio.wav");
    EXPECT_EQ(bad.lines, (std::vector<std::string>{"render=0"}));
    EXPECT_EQ(bad.status, 1);
}
