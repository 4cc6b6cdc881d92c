// Without a usable General MIDI sound font a MIDI file fails to render, cleanly, and nothing
// is loaded; other files still play. The framework's own fluidsynth decoder, the fallback,
// searches the system's data folders for a font: they are pointed at an empty one first.
#include "SoundRig.h"
#include "TempFolder.h"
#include "engine/MediaPlayer.h"
#include "platform/media/SoundFont.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

const std::string kDir = MELODECK_FIXTURES "/media/";

// Before the framework starts (the test environment starts it), so that it sees the setting.
const testsupport::TempFolder& EmptyDataFolder() {
    static const testsupport::TempFolder folder;
    return folder;
}
const bool kDataFoldersSet = setenv("XDG_DATA_DIRS", EmptyDataFolder().Path().c_str(), 1) == 0;

} // namespace

TEST(MidiNoFont, AMidiFileFailsToRenderWithoutAFontAndOthersStillPlay) {
    ASSERT_TRUE(kDataFoldersSet);
    ASSERT_NE(testsupport::SoundRig::Get(), nullptr) << "the sound rig did not start";
    struct Case {
        const char* what;
        std::string font;
        const char* file;
        bool renders;
    };
    const Case kCases[] = {
        {"no font file", EmptyDataFolder().Path() + "/FluidR3_GM.sf2", "a4-ocarina-3s.mid", false},
        {"a text file", kDir + "not-audio.wav", "a4-ocarina-3s.mid", false},
        {"a WAV file needs none", EmptyDataFolder().Path() + "/none.sf2", "tone-440-3s.wav", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        media::SetSoundFontPaths({c.font});
        CMediaPlayer player;
        ASSERT_TRUE(player.CreateGraph());
        EXPECT_EQ(player.RenderFile((kDir + c.file).c_str()), c.renders);
    }
    EXPECT_EQ(media::SoundFontLoads(), 0);
}
