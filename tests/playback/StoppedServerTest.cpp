// A sound server that stops answering (stopped, not gone: its connections stay open) must not
// hold the caller of the MP3 engine: Stop of a playing track returns, and a track started
// meanwhile fails to open its device, as with a dead server. Once the server answers again,
// playing works again.
#include "SoundRig.h"
#include "engine/Mp3Player.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {
const char* const kMp3 = MELODECK_FIXTURES "/playback/tone-3445hz-2s-mono-44100.mp3";
} // namespace

TEST(StoppedServer, StopReturnsAndTheNextTrackFails) {
    testsupport::SoundRig* rig = testsupport::SoundRig::Get();
    ASSERT_NE(rig, nullptr) << "the sound rig did not start";
    auto playing = std::make_unique<CMp3Player>(kMp3);
    ASSERT_EQ(playing->LastError(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    {
        testsupport::SoundRig::Freeze freeze(*rig, 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        playing->Stop();
        playing.reset();
        CMp3Player next(kMp3);
        EXPECT_NE(next.LastError(), 0);
        next.Stop();
    }
    CMp3Player again(kMp3);
    EXPECT_EQ(again.LastError(), 0);
}
