// The background cache of frame indexes: what it serves is the index a scan of the file
// gives, a file edited since is indexed anew, the file asked for last goes first, and files
// it cannot index give no index.
#include "engine/FrameIndexCache.h"
#include "TempFolder.h"
#include "engine/Mp3Decoder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

using testsupport::TempFolder;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(MELODECK_FIXTURES) + "/mp3/" + name;
}

// The frame offsets a scan of the whole file gives, as the decoder finds its stream.
std::vector<int64_t> Scanned(const std::string& path) {
    CMp3Decoder d;
    d.Open(path.c_str());
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    CFrameIndex index;
    std::vector<int64_t> out;
    if (d.m_bOpen.load() == 1 && fd >= 0 &&
        index.Scan(fd, d.FirstAudioFrame(), d.AudioEnd(), d.FirstHeader()))
        for (size_t i = 0; i < index.Frames(); ++i)
            out.push_back(index.Offset(i));
    if (fd >= 0)
        close(fd);
    return out;
}

std::vector<int64_t> Offsets(const std::shared_ptr<const CFrameIndex>& index) {
    std::vector<int64_t> out;
    for (size_t i = 0; index && i < index->Frames(); ++i)
        out.push_back(index->Offset(i));
    return out;
}

} // namespace

TEST(FrameIndexCache, ServesTheIndexOfAScanOfTheFile) {
    const std::string path = Fixture("steps-1s-tones-5s-vbr-no-header-44100.mp3");
    CFrameIndexCache cache;
    EXPECT_EQ(cache.Find(path), nullptr) << "not asked for yet";
    EXPECT_EQ(cache.Wait(path), nullptr) << "not asked for yet";
    cache.Request(path);
    const auto index = cache.Wait(path);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(Offsets(index), Scanned(path));
    EXPECT_GT(index->Frames(), 100u);
    EXPECT_EQ(cache.Find(path), index);
    cache.Request(path); // already built: kept, not built again
    EXPECT_EQ(cache.Find(path), index);
}

// The same path holding another file (edited, replaced) is never served the old index.
TEST(FrameIndexCache, AnEditedFileIsIndexedAnew) {
    TempFolder dir;
    const std::string path = dir / "track.mp3";
    testsupport::WriteFile(path,
                           testsupport::ReadFile(Fixture("steps-1s-tones-5s-vbr-xing-44100.mp3")));
    CFrameIndexCache cache;
    cache.Request(path);
    const auto before = cache.Wait(path);
    ASSERT_NE(before, nullptr);
    testsupport::WriteFile(path,
                           testsupport::ReadFile(Fixture("steps-1s-tones-5s-cbr64-44100.mp3")));
    EXPECT_EQ(cache.Find(path), nullptr) << "the old file's index served for the new one";
    cache.Request(path);
    const auto after = cache.Wait(path);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(Offsets(after), Scanned(path));
    EXPECT_NE(Offsets(after), Offsets(before));
}

// A few files are kept, the oldest dropped; a file asked for while another is being scanned
// is indexed at once, and the one it displaced is not served half-built.
TEST(FrameIndexCache, KeepsTheLatestFilesAndTheLastAskedGoesFirst) {
    const std::string files[] = {Fixture("steps-1s-tones-5s-vbr-no-header-44100.mp3"),
                                 Fixture("steps-1s-tones-5s-vbr-xing-44100.mp3"),
                                 Fixture("steps-1s-tones-5s-cbr64-44100.mp3")};
    static_assert(CFrameIndexCache::kEntries == 2, "the table below holds two");
    CFrameIndexCache cache;
    for (const std::string& f : files) {
        cache.Request(f);
        ASSERT_NE(cache.Wait(f), nullptr) << f;
    }
    EXPECT_EQ(cache.Find(files[0]), nullptr);
    EXPECT_NE(cache.Find(files[1]), nullptr);
    EXPECT_NE(cache.Find(files[2]), nullptr);

    cache.Request(files[0]);
    cache.Request(files[1]); // whatever became of the scan of files[0]
    const auto index = cache.Wait(files[1]);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(Offsets(index), Scanned(files[1]));
    const auto other = cache.Find(files[0]);
    EXPECT_TRUE(other == nullptr || Offsets(other) == Scanned(files[0]));
}

// No index where there is no stream, and none for a stream broken by a stretch without
// frames longer than the decoder searches for a first frame (the estimate serves there).
TEST(FrameIndexCache, FilesWithoutAStreamGiveNoIndex) {
    TempFolder dir;
    testsupport::WriteFile(dir / "zeros.mp3", std::string(1 << 20, '\0'));
    const std::string steps = testsupport::ReadFile(Fixture("steps-1s-tones-5s-cbr64-44100.mp3"));
    testsupport::WriteFile(dir / "gap.mp3",
                           steps + std::string(CMp3Decoder::kOpenInput + 4096, '\0') + steps);
    CFrameIndexCache cache;
    for (const std::string& path :
         {Fixture("random-bytes.mp3"), Fixture("empty.mp3"), Fixture("no-such-file.mp3"),
          dir / "zeros.mp3", dir.Path(), dir / "gap.mp3"}) {
        cache.Request(path);
        EXPECT_EQ(cache.Wait(path), nullptr) << path;
        EXPECT_EQ(cache.Find(path), nullptr) << path;
    }
}
