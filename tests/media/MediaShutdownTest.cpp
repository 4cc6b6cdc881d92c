// The program may end while a track plays: shutting the framework down with a graph still
// held leaves that graph working, and deleting it afterwards is safe.
#include "SoundRig.h"
#include "engine/MediaPlayer.h"

#include <gtest/gtest.h>

TEST(MediaShutdown, AGraphHeldAtShutdownStaysUsableUntilDeleted) {
    ASSERT_NE(testsupport::SoundRig::Get(), nullptr) << "the sound rig did not start";
    ASSERT_TRUE(media::MediaStartup());
    CMediaPlayer* player = new CMediaPlayer;
    ASSERT_TRUE(player->CreateGraph());
    ASSERT_TRUE(player->RenderFile(MELODECK_FIXTURES "/media/tone-440-3s.wav"));
    EXPECT_TRUE(player->Play());
    media::MediaShutdown();
    EXPECT_FALSE(media::MediaStarted());
    EXPECT_TRUE(player->IsRunning());
    double pos = -1;
    EXPECT_TRUE(player->GetCurrentPosition(pos));
    CMediaPlayer late; // no new graph once the framework is shut down
    EXPECT_FALSE(late.CreateGraph());
    delete player;
    EXPECT_EQ(media::LiveGraphs(), 0);
}
