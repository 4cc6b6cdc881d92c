// Many players in a row, as a long playlist of short tracks makes them: each one is created,
// rendered, played, stopped and deleted. Nothing may be left behind (the sanitizer build's
// leak check covers memory; threads are counted here).
#include "Process.h"
#include "SoundRig.h"
#include "engine/MediaPlayer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using testsupport::ThreadCount;

// Threads of pools the framework keeps may take a moment to end.
int SettledThreadCount(int atMost) {
    int n = ThreadCount();
    for (int i = 0; i < 100 && n > atMost; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        n = ThreadCount();
    }
    return n;
}

// Every other player is deleted while it still plays (its graph must end its threads).
void PlayOne(const std::string& path, bool stopFirst) {
    CMediaPlayer* player = new CMediaPlayer;
    EXPECT_TRUE(player->CreateGraph());
    EXPECT_TRUE(player->RenderFile(path.c_str()));
    EXPECT_TRUE(player->Play());
    EXPECT_TRUE(player->IsRunning());
    if (stopFirst) {
        EXPECT_TRUE(player->Stop());
    }
    delete player;
}

} // namespace

TEST(MediaPlayers, TwoHundredInARowLeaveNothingBehind) {
    ASSERT_NE(testsupport::SoundRig::Get(), nullptr) << "the sound rig did not start";
    const std::string wav = MELODECK_FIXTURES "/media/tone-440-3s.wav";
    const std::string mp2 = MELODECK_FIXTURES "/media/tone-440-3s.mp2";
    const int before = ThreadCount();
    for (int i = 0; i < 10; ++i)
        PlayOne(i % 2 ? mp2 : wav, i % 4 < 2);
    // The framework's pools are set up by now; further players must not add to them.
    const int warm = SettledThreadCount(before);
    for (int i = 10; i < 200; ++i)
        PlayOne(i % 2 ? mp2 : wav, i % 4 < 2);
    EXPECT_EQ(media::LiveGraphs(), 0);
    const int after = SettledThreadCount(warm);
    EXPECT_LE(after, warm) << "threads: " << before << " before, " << warm << " after 10, " << after
                           << " after 200";
}
