// Anything that is not a regular file is refused by the decoder's open without waiting: a FIFO
// named like a track would otherwise hold the open until a writer came. The player then
// reports the failed open and starts neither device nor thread.
#include "NotRegularFiles.h"
#include "engine/Mp3Decoder.h"
#include "engine/Mp3Player.h"

#include <gtest/gtest.h>

TEST(SpecialFiles, DecoderAndPlayerRefuseWhatIsNotARegularFile) {
    testsupport::TempFolder folder;
    testsupport::NotRegularFiles files(folder, ".mp3");
    for (const auto& f : files.All()) {
        SCOPED_TRACE(f.kind);
        CMp3Decoder decoder;
        decoder.Open(f.path.c_str());
        EXPECT_EQ(decoder.m_bOpen.load(), 0);
        CMp3Player player(f.path.c_str());
        EXPECT_EQ(player.LastError(), CMp3Player::kErrOpenFile);
        EXPECT_EQ(player.m_pWaveOut, nullptr);
        player.Stop();
    }
}
