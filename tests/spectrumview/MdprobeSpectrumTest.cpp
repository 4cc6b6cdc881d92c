// mdprobe spectrum, run as the program itself: its BMP is the view's buffer after the same
// ticks run in this process, and bad input fails clearly.
#include "../platform/GuiTest.h"

#include "engine/Mp3Decoder.h"
#include "spectrum/SpectrumView.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string kProbe = std::string(MELODECK_BINARY_DIR) + "/tools/mdprobe/mdprobe";

struct ProbeRun {
    int status;
    std::string out;
};

// Runs the tool through the shell with the input and output in files of a fresh temporary
// directory, and returns its exit status and standard output. Error text is discarded.
ProbeRun Probe(const std::string& args, const std::string& input) {
    char dir[] = "/tmp/mdprobe-spectrum-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    const std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out";
    // The unnamed stream closes at the end of this statement, so the input is on disk before the
    // tool starts.
    std::ofstream(in) << input;
    const int st = std::system(
        (kProbe + " spectrum " + args + " < " + in + " > " + out + " 2>/dev/null").c_str());
    std::ifstream f(out, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    // Both files must go first, since rmdir removes only an empty directory.
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(dir);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, s.str()};
}

uint32_t Le32(const std::string& s, size_t at) {
    // The uint8_t casts keep bytes of 0x80 and above from being sign-extended into the higher
    // ones. There is no bounds check: the caller must have at least four bytes from `at`.
    return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

// One tick of input: 32 rising values, so Line(75) runs from 75 to 106 and every bar differs.
std::string Line(int value) {
    std::string l;
    for (int i = 0; i < 32; ++i)
        l += (i ? " " : "") + std::to_string(value + i);
    return l + "\n";
}

TEST(MdprobeSpectrum, WritesTheViewBufferAfterTheTicks) {
    testsupport::GuiApp();
    struct Case {
        int w, h;
        std::vector<int> ticks; // base band value per tick; -1: no decoder
    };
    const Case cases[] = {
        {352, 92, {75, 75, -1}},
        {351, 91, {10, 60, 0, -1, -1, 30}},
        {120, 24, {200, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::string input;
        CWnd top;
        top.CreateEx(0, nullptr, "t", WS_POPUP, CRect(0, 0, c.w, c.h), nullptr, 0);
        CSpectrumView view;
        ASSERT_TRUE(
            view.Create(nullptr, "v", WS_CHILD | WS_VISIBLE, CRect(0, 0, c.w, c.h), &top, 0));
        auto dec = std::make_unique<CMp3Decoder>();
        for (int v : c.ticks) {
            input += v < 0 ? "-\n" : Line(v);
            for (int i = 0; i < 32; ++i)
                dec->m_nBands[i].store(v + i);
            view.SetDecoder(v < 0 ? nullptr : dec.get());
            // The message is sent directly and the loop never pumps events, so the view takes
            // exactly one tick per input line.
            view.SendMessage(WM_TIMER, CSpectrumView::kTimerId, 0);
        }
        // dec is declared after view and so destroyed before it; the view has to let go of the
        // decoder first.
        view.SetDecoder(nullptr);
        const ProbeRun r = Probe(std::to_string(c.w) + " " + std::to_string(c.h) + " " +
                                     std::to_string(c.ticks.size()),
                                 input);
        ASSERT_EQ(r.status, 0);
        const int bw = view.GetDibWidth(), bh = view.GetDibHeight();
        // Rows are padded to a multiple of 4 bytes. For 351 x 91 the buffer is 352 x 92, which
        // gives 1056 * 92 = 97152 bytes of pixels.
        const size_t pixels = size_t((bw * 3 + 3) / 4 * 4) * size_t(bh);
        ASSERT_EQ(r.out.size(), 54 + pixels);
        EXPECT_EQ(r.out.substr(0, 2), "BM");
        EXPECT_EQ(Le32(r.out, 2), 54 + pixels);
        EXPECT_EQ(Le32(r.out, 10), 54u);
        EXPECT_EQ(Le32(r.out, 18), uint32_t(c.w + 1) / 2 * 2);
        EXPECT_EQ(Le32(r.out, 22), uint32_t(c.h + 1) / 2 * 2);
        // After the 14-byte file header, the 40-byte info header and the pixels must equal the
        // view's buffer byte for byte.
        EXPECT_EQ(0, std::memcmp(r.out.data() + 14, view.GetDib(), 40 + pixels));
    }
}

TEST(MdprobeSpectrum, BandSeventyFiveDrawsThePeakOnRowEightySix) {
    // Two ticks are needed because a tick draws before it feeds: the first draws an empty picture,
    // and the values of the second line never show.
    const ProbeRun r = Probe("352 92 2", "75 75 75 75 75 75 75 75 75 75 75 75 75 75 75 75 "
                                         "75 75 75 75 75 75 75 75 75 75 75 75 75 75 75 75\n" +
                                             Line(75));
    ASSERT_EQ(r.status, 0);
    const size_t stride = 352 * 3;
    // Rows count from the bottom, as the file stores them, and a pixel's bytes are blue, green,
    // red. Column 5 is the first column of bar 0.
    auto green = [&](int x, int row) { return uint8_t(r.out[54 + row * stride + 3 * x + 1]); };
    // Second tick draws the first tick's state: level 96 - 5 = 91 (top row 76), peak 96.
    EXPECT_EQ(green(5, 86), 255);
    EXPECT_EQ(green(5, 84), 0);
    auto red = [&](int x, int row) { return uint8_t(r.out[54 + row * stride + 3 * x + 2]); };
    EXPECT_EQ(red(5, 74), 200); // the ramp's red end
    EXPECT_EQ(red(5, 76), 0);
}

TEST(MdprobeSpectrum, BadInputFailsClearly) {
    struct Case {
        const char* args;
        std::string input;
        int status;
    };
    // Bad arguments end with status 2, bad tick data with 1. The cut line ends in "20x", a
    // malformed number, while the long row of nines replaces the first value, so the count stays
    // 32 and only the size of the number is wrong.
    const Case cases[] = {
        {"352 92", "", 2},
        {"0 92 1", "-\n", 2},
        {"352 x 1", "-\n", 2},
        {"352 92 -1", "", 2},
        {"99999 92 1", "-\n", 2},
        {"352 92 2", "-\n", 1},     // input ends early
        {"352 92 1", "1 2 3\n", 1}, // too few values
        {"352 92 1", Line(1).substr(0, 50) + "x\n", 1},
        {"352 92 1", "- 3\n", 1},
        {"352 92 1", "99999999999 " + Line(0).substr(2), 1},
        {"352 92 1", Line(0).substr(0, Line(0).size() - 1) + " 5\n", 1}, // 33 values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " / " + c.input);
        const ProbeRun r = Probe(c.args, c.input);
        EXPECT_EQ(r.status, c.status);
        // A failed run must leave standard output empty, with no partial picture.
        EXPECT_TRUE(r.out.empty());
    }
    // Zero ticks is a valid request and needs no input.
    EXPECT_EQ(Probe("352 92 0", "").status, 0);
}

} // namespace
