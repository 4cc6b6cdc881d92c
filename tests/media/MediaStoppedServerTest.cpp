// A sound server that stops answering (stopped, not gone: its connections stay open) must not
// hold the caller: stopping and releasing a graph that plays through it returns, and a graph
// built meanwhile fails as with a dead server, and a volume set returns. Once the server answers
// again, the abandoned pipelines are freed, and playing works again.
#include "SoundRig.h"
#include "engine/MediaPlayer.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

const char* const kWav = MELODECK_FIXTURES "/media/tone-440-3s.wav";

// Pipelines given up on are freed on their own threads once the server answers again.
bool AllGraphsFreed() {
    for (int i = 0; i < 300 && media::LiveGraphs() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return media::LiveGraphs() == 0;
}

} // namespace

TEST(MediaStoppedServer, MuteStopAndReleaseReturnAndTheNextTrackFails) {
    testsupport::SoundRig* rig = testsupport::SoundRig::Get();
    ASSERT_NE(rig, nullptr) << "the sound rig did not start";
    auto* playing = new CMediaPlayer;
    ASSERT_TRUE(playing->CreateGraph());
    ASSERT_TRUE(playing->RenderFile(kWav));
    ASSERT_TRUE(playing->Play());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    {
        testsupport::SoundRig::Freeze freeze(*rig, 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Muting is what a track change does first. The server is stopped for a minute: a call
        // that waits for its answer is still waiting well after ten seconds.
        auto muted =
            std::async(std::launch::async, [playing] { return playing->SetVolume(-10000); });
        EXPECT_EQ(muted.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "a volume set waited for the stopped server";
        playing->Stop(); // returns; whether the stop took is not known while the server is away
        delete playing;
        CMediaPlayer next;
        ASSERT_TRUE(next.CreateGraph());
        EXPECT_FALSE(next.RenderFile(kWav));
        EXPECT_FALSE(next.Play());
    }
    EXPECT_TRUE(AllGraphsFreed()) << media::LiveGraphs() << " graphs left";
    CMediaPlayer again;
    ASSERT_TRUE(again.CreateGraph());
    EXPECT_TRUE(again.RenderFile(kWav));
    EXPECT_TRUE(again.Play());
}
