// Anything that is not a regular file is refused before the graph opens it: the file source
// would wait in its open for a FIFO's writer, during a state change on the caller's thread.
#include "NotRegularFiles.h"
#include "engine/MediaPlayer.h"

#include <gtest/gtest.h>

TEST(MediaSpecialFiles, RenderRefusesWhatIsNotARegularFile) {
    testsupport::TempFolder folder;
    testsupport::NotRegularFiles files(folder, ".wav");
    for (const auto& f : files.All()) {
        SCOPED_TRACE(f.kind);
        CMediaPlayer player;
        ASSERT_TRUE(player.CreateGraph());
        EXPECT_FALSE(player.RenderFile(f.path.c_str()));
        EXPECT_FALSE(player.Play());
        EXPECT_FALSE(player.IsRunning());
    }
    EXPECT_EQ(media::LiveGraphs(), 0);
}
