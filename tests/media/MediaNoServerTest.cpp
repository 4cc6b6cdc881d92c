// Without a sound server the graph cannot be rendered: RenderFile fails at once and the
// player stays silent, as with any other unplayable file.
#include "engine/MediaPlayer.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(MediaNoServer, RenderFailsAndPlayFailsQuietly) {
    setenv("PULSE_SERVER", "unix:/nonexistent/melodeck-no-server", 1);
    ASSERT_TRUE(media::MediaStartup());
    {
        CMediaPlayer player;
        ASSERT_TRUE(player.CreateGraph());
        EXPECT_FALSE(player.RenderFile(MELODECK_FIXTURES "/media/tone-440-3s.wav"));
        EXPECT_FALSE(player.Play());
        EXPECT_FALSE(player.IsRunning());
    }
    media::MediaShutdown();
}
