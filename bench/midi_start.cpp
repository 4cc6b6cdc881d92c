// Measures what a MIDI track's start costs: the time RenderFile takes (building the graph
// until it is ready to play) for the first and the second MIDI graph of one process, each
// made, rendered and released in turn, through the test rig's private sound server.
//   bench_midi_start [FILE [GRAPHS]]   prints one line of key=value pairs
#include "SoundRig.h"
#include "engine/MediaPlayer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string file =
        argc > 1 ? argv[1]
                 : std::string(MELODECK_SOURCE_DIR) + "/tests/fixtures/media/a4-ocarina-3s.mid";
    const int graphs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (!testsupport::SoundRig::Get() || !media::MediaStartup())
        return 1;
    std::printf("file=%s", file.c_str());
    bool ok = true;
    for (int i = 0; i < graphs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        CMediaPlayer player;
        const bool rendered = player.CreateGraph() && player.RenderFile(file.c_str());
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        ok = ok && rendered;
        std::printf(" render%d_ms=%.0f%s", i + 1, ms, rendered ? "" : "(failed)");
    }
    std::printf("\n");
    media::MediaShutdown();
    return ok ? 0 : 1;
}
