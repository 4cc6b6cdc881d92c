// Starts the media framework once for the test process and ends it after the last test,
// as the application does around its main window.
#include "platform/media/MediaGraph.h"

#include <gtest/gtest.h>

namespace {
class MediaEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(media::MediaStartup()); }
    void TearDown() override { media::MediaShutdown(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);
} // namespace
