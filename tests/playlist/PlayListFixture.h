// Resets the process-wide playlist state around each test and checks that
// g_arrPlayList stays in step with the rows.
#pragma once

#include "TagBytes.h"
#include "TempFolder.h"
#include "playlist/Globals.h"
#include "playlist/PlayList.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class PlayListTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }
    static void ResetGlobals() { ResetPlaybackGlobals(); }

    static void ExpectInStep(const CPlayList& list) {
        ASSERT_EQ(g_arrPlayList.size(), size_t(list.GetCount()));
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(g_arrPlayList[size_t(i)], list.GetTrackPath(i)) << "row " << i;
    }

    static std::vector<std::string> Paths(const CPlayList& list) {
        std::vector<std::string> paths;
        for (int i = 0; i < list.GetCount(); ++i)
            paths.push_back(list.GetTrackPath(i));
        return paths;
    }

    // An MP3 stand-in: MPEG-2.5 Layer III, 8 kbit/s, 8000 Hz (1000 bytes a second), so
    // the playing time is the audio bytes / 1000; an optional ID3v1 tag after it.
    static std::string Mp3Bytes(int seconds, const TagFields* tag = nullptr) {
        std::string audio = "\xFF\xE3\x18\xC4";
        audio.resize(size_t(seconds) * 1000, '\x22');
        return tag ? audio + TagBytes(*tag) : audio;
    }

    testsupport::TempFolder m_dir;
};
