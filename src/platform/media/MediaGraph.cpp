#include "platform/media/MediaGraph.h"

#include <cmath>
#include <gst/gst.h>

namespace media {

namespace {
bool g_started = false;
}

bool MediaStartup() {
    if (g_started)
        return true;
    GError* err = nullptr;
    g_started = gst_init_check(nullptr, nullptr, &err);
    g_clear_error(&err);
    return g_started;
}

void MediaShutdown() {
    if (!g_started)
        return;
    g_started = false;
    if (LiveGraphs() == 0)
        gst_deinit();
}

bool MediaStarted() {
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
