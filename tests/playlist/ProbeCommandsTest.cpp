/*
 * Runs the mdprobe tool as a separate process and compares its exit status, its output and the
 * bytes it leaves on disk with literal expectations. Paths go quoted through Probe into a shell
 * command line. Tags and playlists that one command writes are read back by a second one, so both
 * directions are checked.
 */
#include "Process.h"
#include "TagBytes.h"
#include "TempFolder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

using ProbeRun = testsupport::CommandResult;

// The input reaches the tool from a file, so its tabs and newlines pass the shell untouched, and
// io has to live until the command has ended. args is pasted in as it is, so callers quote their
// paths.
ProbeRun Probe(const std::string& args, const std::string& input = "") {
    TempFolder io;
    WriteFile(io / "in", input);
    std::string cmd = std::string(MELODECK_BINARY_DIR) + "/tools/mdprobe/mdprobe " + args + " < '" +
                      (io / "in") + "' 2>/dev/null";
    return testsupport::RunCommand(cmd);
}

// Single quotes keep spaces and $ from the shell; s itself must hold no single quote.
std::string Q(const std::string& s) {
    return "'" + s + "'";
}

TEST(ProbeCommands, InfoOfARealFile) {
    ProbeRun r =
        Probe("info " + Q(std::string(MELODECK_TESTDATA) + "/mp3-mutagen/silence-44-s.mp3"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "tag=1\ntitle=Silence\nartist=piman\nalbum=Quod Libet Test Data\nyear=2004\n"
                     "comment=\ngenre=255\nencoding=MPEG1 Layer 3\nbitrate=32kbps\n"
                     "frequency=44100Hz\nchannels=联合立体声\nseconds=3\n");
}

TEST(ProbeCommands, SetTagThenInfo) {
    TempFolder dir;
    std::string f = dir / "a.mp3";
    // Mono MPEG1 Layer 3 at 128 kbps takes 16000 bytes a second, so this length gives seconds=1.
    std::string audio = "\xFF\xFB\x90\xC4" + std::string(16000 - 4, '\x22');
    WriteFile(f, audio);
    ProbeRun w = Probe("settag " + Q(f) + " title=歌 artist=Band album=LP year=2001 comment=ok");
    EXPECT_EQ(w.status, 0);
    ProbeRun r = Probe("info " + Q(f));
    EXPECT_EQ(r.out, "tag=1\ntitle=歌\nartist=Band\nalbum=LP\nyear=2001\ncomment=ok\ngenre=255\n"
                     "encoding=MPEG1 Layer 3\nbitrate=128kbps\nfrequency=44100Hz\n"
                     "channels=单声道\nseconds=1\n");
    EXPECT_EQ(ReadFile(f).substr(0, audio.size()), audio);
    EXPECT_EQ(Probe("settag " + Q(dir / "missing.mp3") + " title=x").status, 1);
    // Five bytes are fewer than a tag's 128: the command must fail and append nothing.
    WriteFile(dir / "tiny.mp3", "short");
    EXPECT_EQ(Probe("settag " + Q(dir / "tiny.mp3") + " title=x").status, 1);
    EXPECT_EQ(ReadFile(dir / "tiny.mp3"), "short");
}

TEST(ProbeCommands, M3uSaveThenLoad) {
    TempFolder dir;
    std::string list = dir / "l.m3u";
    ProbeRun s = Probe("m3u-save " + Q(list), "/m/a.mp3\tA - B\t3:05\n/m/b.wma\tB, with comma\t\n");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, "result=2\n");
    EXPECT_EQ(
        ReadFile(list),
        "#EXTM3U\r\n#EXTINF:185,A - B\r\n/m/a.mp3\r\n#EXTINF:0,B, with comma\r\n/m/b.wma\r\n");
    ProbeRun l = Probe("m3u-load " + Q(list));
    // The 185 seconds come back as 3:05. The second row, saved with length 0, returns with its
    // file name as title, not the saved one.
    EXPECT_EQ(l.out, "result=2\n/m/a.mp3\tA - B\t3:05\n/m/b.wma\tb\t0:00\n");
    EXPECT_EQ(Probe("m3u-save " + Q(dir / "no/such/l.m3u"), "x\n").out, "result=-1\n");
}

TEST(ProbeCommands, ScanAndConfig) {
    TempFolder dir;
    WriteFile(dir / "b.MP3", "x");
    WriteFile(dir / "a.mp3", "x");
    WriteFile(dir / "c.wav", "x");
    EXPECT_EQ(Probe("scan " + Q(dir.Path())).out, (dir / "a.mp3") + "\n" + (dir / "b.MP3") + "\n");
    // With no config.cfg in the folder, the defaults are reported with loaded=0.
    EXPECT_EQ(Probe("config " + Q(dir.Path())).out,
              "loaded=0\nx=200\ny=200\ntopmost=0\nplaylist=1\nplaymode=1\n");
    WriteFile(dir / "config.cfg",
              "WndPosition:-20,35\r\nTopMost:1\r\nPlayList:0\r\nPlayMode:2\r\n");
    EXPECT_EQ(Probe("config " + Q(dir.Path())).out,
              "loaded=1\nx=-20\ny=35\ntopmost=1\nplaylist=0\nplaymode=2\n");
}

} // namespace
