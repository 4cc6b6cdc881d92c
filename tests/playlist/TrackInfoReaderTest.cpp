// Reading rows' titles and lengths on the reader's thread: what comes back, in what order,
// and what a cancel or the reader's end leaves.
#include "playlist/TrackInfoReader.h"
#include "PlayListFixture.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class TrackInfoReaderTest : public PlayListTest {
  protected:
    // Counts the reader's calls and lets the test wait for the next one.
    struct Signal {
        std::mutex lock;
        std::condition_variable changed;
        int count = 0;
        std::function<void()> Hook() {
            return [this] {
                std::lock_guard<std::mutex> hold(lock);
                ++count;
                changed.notify_all();
            };
        }
    };
    // Everything the reader has for `want` results, taken as the window would: a Take on
    // each call, and another after a full one.
    static std::vector<CTrackInfoReader::Result> TakeAll(CTrackInfoReader& reader, size_t want) {
        std::vector<CTrackInfoReader::Result> all;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (all.size() < want && std::chrono::steady_clock::now() < end) {
            for (auto& r : reader.Take(7))
                all.push_back(std::move(r));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return all;
    }
    std::string Track(const std::string& name, int seconds, const char* title) {
        TagFields tag;
        tag.title = title ? title : "";
        tag.artist = title ? "A" : "";
        const std::string path = m_dir / name;
        testsupport::WriteFile(path, Mp3Bytes(seconds, title ? &tag : nullptr));
        return path;
    }
};

TEST_F(TrackInfoReaderTest, ResultsComeInRequestOrderWithTheFieldsAReadNowGives) {
    const struct {
        std::string path;
        std::string title;
        std::string length; // "-": none
    } cases[] = {
        {Track("tagged.mp3", 65, "Song"), "A - Song", "1:05"},
        {Track("untagged.MP3", 3, nullptr), "untagged", "0:03"},
        {Track("tagged.wav", 1, "Wave"), "A - Wave", "-"},
        {m_dir / "missing.mp3", "missing", "-"},
    };
    Signal signal;
    CTrackInfoReader reader(signal.Hook());
    for (int round = 0; round < 25; ++round)
        for (size_t i = 0; i < std::size(cases); ++i)
            reader.Request(round * 10 + i + 1, cases[i].path);
    const auto all = TakeAll(reader, 25 * std::size(cases));
    ASSERT_EQ(all.size(), 25 * std::size(cases));
    CMp3Info info;
    for (size_t k = 0; k < all.size(); ++k) {
        const size_t i = k % std::size(cases);
        EXPECT_EQ(all[k].id, (k / std::size(cases)) * 10 + i + 1);
        EXPECT_EQ(all[k].fields.title, cases[i].title) << cases[i].path;
        EXPECT_EQ(all[k].fields.length.value_or("-"), cases[i].length) << cases[i].path;
        // The same as a read on the window's own thread.
        const TrackFields now = ReadTrackFields(info, cases[i].path);
        EXPECT_EQ(now.title, all[k].fields.title);
        EXPECT_EQ(now.length, all[k].fields.length);
    }
    EXPECT_FALSE(reader.Busy());
    std::lock_guard<std::mutex> hold(signal.lock);
    EXPECT_GE(signal.count, 1);
}

TEST_F(TrackInfoReaderTest, ACancelDropsWhatWaitsAndTheReaderEndsWithRequestsLeft) {
    const std::string path = Track("t.mp3", 2, "T");
    Signal signal;
    {
        CTrackInfoReader reader(signal.Hook());
        for (uint64_t id = 1; id <= 2000; ++id)
            reader.Request(id, path);
        reader.Cancel();
        reader.Request(5000, path);
        const auto all = TakeAll(reader, 1);
        // Whatever was read across the cancel is gone; the request after it comes.
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].id, 5000u);
        EXPECT_EQ(all[0].fields.title, "A - T");

        for (uint64_t id = 1; id <= 2000; ++id)
            reader.Request(id, path);
    } // ends without reading the 2000 files
}

TEST_F(TrackInfoReaderTest, NothingIsReadWhileRequestsKeepComing) {
    using namespace std::chrono;
    const std::string path = Track("t.mp3", 2, "T");
    Signal signal;
    CTrackInfoReader reader(signal.Hook());
    // A request every few milliseconds for longer than the settling time. A result can only
    // come after a pause that long: between two requests, or before a look for results.
    steady_clock::duration longestPause{};
    steady_clock::time_point last;
    uint64_t id = 0;
    bool read = false;
    const auto end = steady_clock::now() + 4 * CTrackInfoReader::kSettle;
    while (!read && steady_clock::now() < end) {
        reader.Request(++id, path);
        const auto requested = steady_clock::now();
        if (id > 1)
            longestPause = std::max(longestPause, requested - last);
        last = requested;
        std::this_thread::sleep_for(milliseconds(5));
        read = !reader.Take(1).empty();
        longestPause = std::max(longestPause, steady_clock::now() - requested);
    }
    if (read && longestPause < CTrackInfoReader::kSettle - milliseconds(10))
        FAIL() << "read while requests still came, " << id << " requests in";
    if (read)
        GTEST_SKIP() << "the test thread paused too long to tell";
    // Once they stop, all are read.
    EXPECT_EQ(TakeAll(reader, id).size(), id);
}

} // namespace
