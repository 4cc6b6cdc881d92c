// The real program keeping its list in session.m3u8 between runs, watched on a private
// session bus and heard through the sound rig: a list built, a track seeked and Exit
// pressed; the next start without files shows the same rows with the track marked, waits at
// its position, and Play is heard from there. --no-session starts empty and leaves the file
// as it was; a file that cannot be a session is set aside and the player starts empty.
#include "E2eSuite.h"
#include "MprisBus.h"

#include "Pcm.h"
#include "SoundRig.h"
#include "TempFolder.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace e2e;
using testsupport::ReadFile;
using testsupport::SoundRig;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 30;
constexpr int kCloseX = 315 + 21, kCloseY = 3 + 8;
constexpr int kSeekY = 152 + 3; // the seek slider's row
const char* const kMp3 = "mp3/stereo-44100-128k.mp3";

// Second k of the steps file is a tone of this frequency: the tone heard tells the second.
double StepHz(int second) {
    return 400.0 + 40.0 * second;
}

// kSeconds of mono 16-bit PCM at kRate, a new tone each second, as a WAV file.
std::string StepsWav() {
    std::string pcm;
    for (int i = 0; i < kRate * kSeconds; ++i) {
        const double t = double(i) / kRate;
        const auto v = int16_t(std::lround(12000 * std::sin(2 * M_PI * StepHz(i / kRate) * t)));
        pcm += char(v & 0xFF);
        pcm += char((v >> 8) & 0xFF);
    }
    const auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s += char((v >> (8 * i)) & 0xFF);
        return s;
    };
    return "RIFF" + le(uint32_t(36 + pcm.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
           le(1, 2) + le(kRate, 4) + le(kRate * 2, 4) + le(2, 2) + le(16, 2) + "data" +
           le(uint32_t(pcm.size()), 4) + pcm;
}

class SessionE2eTest : public E2eSuite</*tray*/ false, /*sound*/ true> {
  protected:
    static std::string Get(const SessionBus& bus, const std::string& interface,
                           const std::string& property) {
        return Trim(bus.Run("gdbus call --session -d org.mpris.MediaPlayer2.melodeck -o "
                            "/org/mpris/MediaPlayer2 -m org.freedesktop.DBus.Properties.Get "
                            "org.mpris.MediaPlayer2" +
                            interface + " " + property));
    }
    // The rows' file URLs in order, as the track list's metadata gives them.
    static std::vector<std::string> Urls(const SessionBus& bus) {
        std::string ids;
        const std::string tracks = Get(bus, ".TrackList", "Tracks");
        for (size_t at = tracks.find("'/"); at != std::string::npos;
             at = tracks.find("'/", at + 1)) {
            const size_t end = tracks.find('\'', at + 1);
            ids += (ids.empty() ? "" : ",") + tracks.substr(at, end - at + 1);
            at = end;
        }
        std::vector<std::string> urls;
        if (ids.empty())
            return urls;
        const std::string meta = bus.Run(
            "gdbus call --session -d org.mpris.MediaPlayer2.melodeck -o /org/mpris/MediaPlayer2 "
            "-m org.mpris.MediaPlayer2.TrackList.GetTracksMetadata \"[" +
            ids + "]\"");
        const std::string key = "'xesam:url': <'";
        for (size_t at = meta.find(key); at != std::string::npos; at = meta.find(key, at + 1)) {
            const size_t from = at + key.size();
            urls.push_back(meta.substr(from, meta.find('\'', from) - from));
        }
        return urls;
    }
    static double PositionSeconds(const SessionBus& bus) {
        const std::string v = Get(bus, ".Player", "Position"); // (<int64 1000000>,)
        const size_t at = v.find("int64 ");
        return at == std::string::npos ? -1 : std::atoll(v.c_str() + at + 6) / 1e6;
    }
    // The second whose tone is heard over the next half second (-1: none clear).
    static int HeardSecond() {
        SoundRig::Recording rec(*s_rig, kRate);
        Sleep(500);
        const std::vector<double> left = testsupport::Channel(rec.Stop(), 0);
        if (testsupport::Rms(left) < 300)
            return -1;
        const double hz = testsupport::DominantFrequency(left, kRate);
        const int second = int(std::lround((hz - StepHz(0)) / (StepHz(1) - StepHz(0))));
        return std::fabs(hz - StepHz(second)) < 10 ? second : -1;
    }
    static std::string CurrentLine(const std::string& session) {
        const size_t at = session.find("\r\n#MELODECK-CURRENT:");
        return at == std::string::npos
                   ? ""
                   : session.substr(at + 2, session.find('\r', at + 2) - at - 2);
    }
    static bool Exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }

    TempFolder m_media;
};

TEST_F(SessionE2eTest, ExitKeepsTheListAndTheNextStartWaitsAtThePositionThenPlaysOnFromIt) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    const std::string steps = m_media / "steps 30 s, one tone a second.wav";
    WriteFile(steps, StepsWav());
    Player p(X());
    StartOn(p, bus, {steps, Fixture(kMp3)});
    ASSERT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Playing"; }, 5000));
    // Clicked at about 40 % of the seek slider as soon as it plays, maybe while its length
    // is still unknown: some 12 s in once it is known.
    p.Click(4 + 108, kSeekY);
    ASSERT_TRUE(WaitUntil([&] { return PositionSeconds(bus) > 10; }, 3000)) << PositionSeconds(bus);
    p.Click(kCloseX, kCloseY);
    ASSERT_EQ(p.WaitForExit(5000), 0) << p.Stderr();

    const std::string session = ReadFile(p.Folder() + "/session.m3u8");
    EXPECT_EQ(p.ConfigText().find("MELODECK"), std::string::npos);
    EXPECT_NE(session.find(steps + "\r\n"), std::string::npos) << session;
    EXPECT_NE(session.find(Fixture(kMp3) + "\r\n"), std::string::npos) << session;
    const std::string line = CurrentLine(session);
    ASSERT_EQ(line.rfind("#MELODECK-CURRENT:index=0,position=", 0), 0u) << session;
    EXPECT_NE(line.find(",state=playing"), std::string::npos) << line;
    const double kept = std::atof(line.c_str() + line.find("position=") + 9);
    EXPECT_GT(kept, 6.0);
    EXPECT_LT(kept, 25.0);

    // Started again without files: the same rows, the first marked, waiting where it was.
    StartOn(p, bus, {});
    const std::vector<std::string> urls = Urls(bus);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_NE(urls[0].find("steps%2030%20s"), std::string::npos) << urls[0];
    EXPECT_EQ(urls[1], "file://" + Fixture(kMp3));
    EXPECT_EQ(Ctl(bus, "status"), "Stopped");
    EXPECT_EQ(Ctl(bus, "metadata xesam:url"), urls[0]);
    EXPECT_NEAR(PositionSeconds(bus), kept, 0.002);
    EXPECT_EQ(HeardSecond(), -1) << "nothing plays until Play";

    // Play goes on from there: the tone heard is that second's (or the next, a moment on).
    Ctl(bus, "play");
    ASSERT_TRUE(WaitUntil([&] { return Ctl(bus, "status") == "Playing"; }, 5000));
    const int heard = HeardSecond();
    EXPECT_GE(heard, int(kept));
    EXPECT_LE(heard, int(kept) + 2);
    p.Click(kCloseX, kCloseY);
    EXPECT_EQ(p.WaitForExit(5000), 0);
}

TEST_F(SessionE2eTest, NoSessionStartsEmptyAndLeavesTheFileAsItWas) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    Player p(X());
    const std::string path = p.Folder() + "/session.m3u8";
    const std::string kept = "#EXTM3U\r\n#MELODECK-CURRENT:index=0,position=3.000,state=paused\r\n"
                             "#EXTINF:3,Kept\r\n" +
                             Fixture(kMp3) + "\r\n";
    WriteFile(path, kept);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--no-session"},
          std::vector<std::string>{"--no-session", Fixture(kMp3)}}) {
        SCOPED_TRACE(args.size() == 1 ? "without files" : "with a file");
        StartOn(p, bus, args);
        EXPECT_EQ(Urls(bus).size(), args.size() - 1);
        // A change of the rows, which would be written a second later.
        Ctl(bus, "open " + std::string("file://") + Fixture(kMp3));
        ASSERT_TRUE(WaitUntil([&] { return Urls(bus).size() == args.size(); }, 5000));
        Sleep(1500);
        p.Click(kCloseX, kCloseY);
        ASSERT_EQ(p.WaitForExit(5000), 0);
        EXPECT_EQ(ReadFile(path), kept);
    }
}

TEST_F(SessionE2eTest, AFileThatCannotBeASessionIsSetAsideAndThePlayerStartsEmpty) {
    SessionBus bus;
    ASSERT_TRUE(bus.Ok()) << "dbus-run-session did not start";
    static const char kBinary[] = "\x7F"
                                  "ELF\x02\x01\x01\x00#EXTM3U\r\n/a.mp3\r\n";
    const std::string binary(kBinary, sizeof kBinary - 1);
    struct Case {
        const char* kind;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"binary", [&](const std::string& path) { WriteFile(path, binary); }},
        {"a FIFO without a writer",
         [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link to /dev/zero",
         [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Player p(X());
        const std::string path = p.Folder() + "/session.m3u8";
        c.make(path);
        StartOn(p, bus, {});
        EXPECT_TRUE(Urls(bus).empty());
        EXPECT_TRUE(Exists(path + ".damaged"));
        EXPECT_NE(p.Stderr().find("session.m3u8.damaged"), std::string::npos) << p.Stderr();
        p.Click(kCloseX, kCloseY);
        ASSERT_EQ(p.WaitForExit(5000), 0);
        // The next run's list is written anew; what was set aside stays.
        EXPECT_EQ(ReadFile(path), "#EXTM3U\r\n");
        if (std::string(c.kind) == "binary") {
            EXPECT_EQ(ReadFile(path + ".damaged"), binary);
        }
    }
}

} // namespace
