// Playback where no sound server answers, or where it goes away mid-track: nothing crashes, no
// thread spins, and Stop returns.
#include "Process.h"
#include "engine/Mp3Player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

using testsupport::ThreadCount;

class NoServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A server address where nothing listens, and nothing that could start one.
        setenv("PULSE_SERVER", "unix:/nonexistent/melodeck/native", 1);
        unsetenv("PULSE_SINK");
    }
};

TEST_F(NoServerTest, DeviceDoesNotOpen) {
    auto dev = platform::WaveDevice::Open(
        {2, 44100, 16}, [](void*, platform::WaveBuffer*) {}, nullptr);
    EXPECT_EQ(dev, nullptr);
}

TEST_F(NoServerTest, PlayerStaysSilentIdleAndStops) {
    const std::string path = std::string(MELODECK_FIXTURES) + "/mp3/stereo-44100-128k.mp3";
    const int threads = ThreadCount();
    CMp3Player player(path.c_str());
    EXPECT_EQ(player.m_nError.load(), 0) << "the file itself opens";
    ASSERT_NE(player.m_pWaveOut, nullptr);
    EXPECT_EQ(player.m_pWaveOut->m_bOpen.load(), 0);
    EXPECT_EQ(player.m_pWaveOut->m_nError.load(), CWaveOut::kErrOpen);
    EXPECT_EQ(player.LastError(), CWaveOut::kErrOpen);
    EXPECT_EQ(ThreadCount(), threads) << "a thread was left running";

    // No busy loop: the process uses next to no CPU time while the silent track "plays".
    const double cpu0 = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(ProcessCpuSeconds() - cpu0, 0.05);
    EXPECT_EQ(player.m_pDecoder->m_nElapsed.load(), 0);

    uint32_t v = 0;
    EXPECT_EQ(player.m_pWaveOut->SetVolume(65535), 0);
    EXPECT_EQ(player.m_pWaveOut->GetVolume(&v), 0);
    player.Stop();
    EXPECT_EQ(player.m_pWaveOut, nullptr);
    EXPECT_EQ(player.m_pDecoder, nullptr);
}

} // namespace

namespace {

// The server goes away in the middle of a track: the player neither crashes nor spins, the
// elapsed time stops, and Stop returns.
TEST(ServerGoneTest, PlayerGoesQuietWhenTheServerEndsMidTrack) {
    char dir[] = "/tmp/md-gone-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string script = std::string(MELODECK_SOURCE_DIR) + "/tests/support/pulse-rig.sh";
    const std::string start = "RIG_OWNER_PID=" + std::to_string(getpid()) + " " + script +
                              " start " + dir + " >/dev/null";
    ASSERT_EQ(std::system(start.c_str()), 0);
    setenv("PULSE_SERVER", (std::string("unix:") + dir + "/native").c_str(), 1);
    setenv("PULSE_SINK", "melodeck_null", 1);

    CMp3Player player((std::string(MELODECK_FIXTURES) + "/mp3/stereo-44100-128k.mp3").c_str());
    ASSERT_EQ(player.LastError(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(std::system((script + " stop " + dir).c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const int elapsed = player.m_pDecoder->m_nElapsed.load();
    const double cpu0 = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(ProcessCpuSeconds() - cpu0, 0.05);
    EXPECT_EQ(player.m_pDecoder->m_nElapsed.load(), elapsed) << "decoding went on unheard";
    player.Stop();
    EXPECT_EQ(player.m_pWaveOut, nullptr);
    std::system((std::string("rm -rf ") + dir).c_str());
}

} // namespace
