// A graph that was built, played and stopped gives back every descriptor and thread it
// took: a long list of short tracks must not run the process out of either.
#include "Process.h"
#include "SoundRig.h"
#include "engine/MediaPlayer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using testsupport::DescriptorCount;
using testsupport::ThreadCount;

// Threads and sockets the framework or the sound server's client end may take a moment to
// give back after the graph is gone.
template <class Count> int Settled(Count count, int atMost) {
    int n = count();
    for (int i = 0; i < 100 && n > atMost; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        n = count();
    }
    return n;
}

void PlayAndStop(const std::string& path) {
    CMediaPlayer player;
    ASSERT_TRUE(player.CreateGraph());
    ASSERT_TRUE(player.RenderFile(path.c_str()));
    ASSERT_TRUE(player.Play());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(player.Stop());
}

} // namespace

TEST(MediaResources, GraphsGiveBackDescriptorsAndThreads) {
    ASSERT_NE(testsupport::SoundRig::Get(), nullptr) << "the sound rig did not start";
    // Every graph is alike here; MIDI graphs are left to the soak benchmark, which has the
    // time to load the sound font again and again.
    const std::string files[] = {MELODECK_FIXTURES "/media/tone-440-3s.wav",
                                 MELODECK_FIXTURES "/media/tone-440-3s.mp2"};
    // The framework's registry and pools are set up by a first round.
    for (const std::string& f : files)
        PlayAndStop(f);
    const int fds = Settled(DescriptorCount, 0);
    const int threads = Settled(ThreadCount, 0);
    for (int i = 0; i < 40; ++i)
        PlayAndStop(files[i % 2]);
    EXPECT_EQ(media::LiveGraphs(), 0);
    const int fdsAfter = Settled(DescriptorCount, fds);
    const int threadsAfter = Settled(ThreadCount, threads);
    EXPECT_LE(fdsAfter, fds) << "descriptors: " << fds << " before 40 graphs, " << fdsAfter
                             << " after";
    EXPECT_LE(threadsAfter, threads)
        << "threads: " << threads << " before 40 graphs, " << threadsAfter << " after";
}
