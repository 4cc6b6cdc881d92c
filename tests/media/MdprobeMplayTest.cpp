// mdprobe mplay: its report lines while a file plays, and its answer for a bad file.
#include "SoundRig.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct ProbeRun {
    std::vector<std::string> lines;
    int status = -1;
};

ProbeRun Mplay(const std::string& args) {
    ProbeRun r;
    std::string cmd = std::string(MELODECK_BINARY_DIR) + "/tools/mdprobe/mdprobe mplay " + args;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        r.lines.push_back(line);
    }
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace

TEST(MdprobeMplay, ReportsThePositionUntilTheGivenSecondsThenRender) {
    if (!testsupport::SoundRig::Get())
        GTEST_SKIP() << "no sound server for the rig";
    const std::string dir = MELODECK_FIXTURES "/media/";
    ProbeRun r = Mplay(dir + "tone-440-3s.wav 1.0 -600");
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

    ProbeRun bad = Mplay(dir + "not-audio.wav");
    EXPECT_EQ(bad.lines, (std::vector<std::string>{"render=0"}));
    EXPECT_EQ(bad.status, 1);
}
