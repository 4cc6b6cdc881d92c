// Playback where no sound server answers, or where it goes away mid-track: nothing crashes, no
// thread spins, and Stop returns.
#include "DoneLog.h"
#include "Process.h"
#include "engine/Mp3Player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A private server of this test's own, stopped in the middle of a track (the server address
// is process-wide, so this runs apart from the shared rig of the other sound tests).
class ServerGoneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/md-gone-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        const std::string start = "RIG_OWNER_PID=" + std::to_string(getpid()) + " " + Script() +
                                  " start " + m_dir + " >/dev/null";
        ASSERT_EQ(std::system(start.c_str()), 0);
        setenv("PULSE_SERVER", ("unix:" + m_dir + "/native").c_str(), 1);
        setenv("PULSE_SINK", "melodeck_null", 1);
    }
    void TearDown() override {
        KillServer();
        std::system(("rm -rf " + m_dir).c_str());
    }
    void KillServer() { std::system((Script() + " stop " + m_dir).c_str()); }
    static std::string Script() {
        return std::string(MELODECK_SOURCE_DIR) + "/tests/support/pulse-rig.sh";
    }
    std::string m_dir;
};

// The device hands back every buffer it holds, in order and marked unplayed, once the server
// has gone, and refuses buffers from then on.
TEST_F(ServerGoneTest, DeviceHandsBackWhatItHoldsAndRefusesMore) {
    testsupport::DoneLog log;
    auto dev = platform::WaveDevice::Open({2, 44100, 16}, testsupport::DoneLog::Callback, &log);
    ASSERT_NE(dev, nullptr);
    std::vector<int16_t> second(2 * 44100, 1000); // one second each
    platform::WaveBuffer bufs[4];
    for (auto& b : bufs) {
        b.data = reinterpret_cast<const char*>(second.data());
        b.length = uint32_t(second.size() * 2);
        ASSERT_TRUE(dev->Write(&b));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    KillServer();
    ASSERT_TRUE(log.WaitFor(4, std::chrono::seconds(5))) << "buffers were kept";
    {
        std::lock_guard<std::mutex> lock(log.m);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(log.done[size_t(i)], &bufs[i]) << "out of order at " << i;
            EXPECT_TRUE(bufs[i].failed) << "buffer " << i << " was not played to its end";
        }
    }
    platform::WaveBuffer more = bufs[0];
    EXPECT_FALSE(dev->Write(&more));
    dev.reset();
    std::lock_guard<std::mutex> lock(log.m);
    EXPECT_EQ(log.done.size(), 4u);
}

// The player records the device's error (0x8003) and ends its stream, so a caller polling the
// flag moves on; it neither crashes nor spins, decodes nothing more, and Stop returns.
TEST_F(ServerGoneTest, PlayerEndsTheStreamWithTheDevicesError) {
    CMp3Player player((std::string(MELODECK_FIXTURES) + "/mp3/stereo-44100-128k.mp3").c_str());
    ASSERT_EQ(player.LastError(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(player.m_bEndOfStream.load(), 0);
    KillServer();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((player.m_bEndOfStream.load() == 0 || player.LastError() == 0) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(player.m_bEndOfStream.load(), 1) << "the track plays on for ever";
    EXPECT_EQ(player.LastError(), CWaveOut::kErrWrite);

    const int elapsed = player.m_pDecoder->m_nElapsed.load();
    EXPECT_LT(elapsed, 3) << "the whole file was decoded unheard";
    const double cpu0 = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(ProcessCpuSeconds() - cpu0, 0.05);
    EXPECT_EQ(player.m_pDecoder->m_nElapsed.load(), elapsed) << "decoding went on unheard";
    const auto t0 = std::chrono::steady_clock::now();
    player.Stop();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 3.0);
    EXPECT_EQ(player.m_pWaveOut, nullptr);
}

} // namespace
