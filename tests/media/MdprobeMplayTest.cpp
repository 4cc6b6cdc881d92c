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
    return testsupport::RunCommand(std::string(MELODECK_BINARY_DIR) +
                                   "/tools/mdprobe/mdprobe mplay " + args);
}

} // namespace

TEST(MdprobeMplay, ReportsThePositionUntilTheGivenSecondsThenRender) {
    ASSERT_NE(testsupport::SoundRig::Get(), nullptr) << "the sound rig did not start";
    const std::string dir = MELODECK_FIXTURES "/media/";
    testsupport::CommandResult r = Mplay(dir + "tone-440-3s.wav 1.0 -600");
    ASSERT_GE(r.lines.size(), 3u);
    EXPECT_EQ(r.lines.back(), "render=1");
    EXPECT_EQ(r.status, 0);
    double last = -1;
    for (size_t i = 0; i + 1 < r.lines.size(); ++i) {
        double pos = -1, dur = -1;
        int running = -1, used = 0;
        ASSERT_EQ(std::sscanf(r.lines[i].c_str(), "position=%lf duration=%lf running=%d%n", &pos,
                              &dur, &running, &used),
                  3)
            << r.lines[i];
        EXPECT_EQ(size_t(used), r.lines[i].size()) << r.lines[i];
        EXPECT_EQ(dur, 3.0);
        EXPECT_EQ(running, 1);
        EXPECT_GE(pos, last);
        last = pos;
    }
    EXPECT_GE(last, 1.0);
    EXPECT_LT(last, 1.5);

    testsupport::CommandResult bad = Mplay(dir + "not-audio.wav");
    EXPECT_EQ(bad.lines, (std::vector<std::string>{"render=0"}));
    EXPECT_EQ(bad.status, 1);
}
