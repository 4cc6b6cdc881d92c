#include "platform/media/MediaGraph.h"

#include "platform/media/MidiSynthDecoder.h"

#include <cmath>
#include <gst/gst.h>
#include <thread>

namespace media {

namespace {

bool g_started = false;
// A start-up under way on its own thread; joined by the first call that needs its result,
// which also makes g_started visible to the caller's thread.
std::thread g_starting;

void FinishStarting() {
    if (g_starting.joinable())
        g_starting.join();
}

bool Start() {
    GError* err = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &err);
    g_clear_error(&err);
    // Without it MIDI still plays, through fluiddec, loading the font for every track.
    if (ok)
        RegisterMidiSynthDecoder();
    return ok;
}

} // namespace

bool MediaStartup() {
    FinishStarting();
    if (!g_started)
        g_started = Start();
    return g_started;
}

void MediaStartupInBackground() {
    // A start under way is asked first: its thread may be writing g_started.
    if (g_starting.joinable() || g_started)
        return;
    g_starting = std::thread([] { g_started = Start(); });
}

void MediaShutdown() {
    FinishStarting();
    if (!g_started)
        return;
    g_started = false;
    if (LiveGraphs() == 0)
        gst_deinit();
}

bool MediaStarted() {
    FinishStarting();
    return g_started;
}

double VolumeToGain(long volume) {
    if (volume <= -10000)
        return 0.0; // the volume element then writes exact zeros
    if (volume >= 0)
        return 1.0;
    return std::pow(10.0, volume / 2000.0);
}

} // namespace media
