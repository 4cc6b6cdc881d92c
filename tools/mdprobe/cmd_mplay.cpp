// mdprobe mplay: plays a file through the media-framework player, reporting its position.
#include "Command.h"
#include "engine/MediaPlayer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

int Mplay(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: mdprobe mplay FILE [SECONDS] [VOLUME]\n");
        return 2;
    }
    // A negative limit means play to the end. Text that is not a number becomes 0 with atof, which
    // stops after the first report.
    double limit = argc > 2 ? std::atof(argv[2]) : -1.0;
    long volume = argc > 3 ? std::atol(argv[3]) : 0;
    if (!media::MediaStartup()) {
        std::fprintf(stderr, "mplay: the media framework did not start\n");
        return 1;
    }
    int rendered = 0;
    {
        // The player is deleted before MediaShutdown, so it never outlives the framework it runs
        // on.
        CMediaPlayer* player = new CMediaPlayer;
        if (player->CreateGraph())
            rendered = player->RenderFile(argv[1]) ? 1 : 0;
        player->SetVolume(volume);
        player->Play();
        // When the graph or the file failed, rendered is 0 and the loop is skipped; Stop, the
        // delete, the render= line and the shutdown still run.
        while (rendered) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            double position = 0.0, duration = 0.0;
            player->GetCurrentPosition(position);
            // While the duration is unknown it may still be 0.0, and position >= duration would
            // end playback at once. The flag keeps that comparison out until there is a real
            // duration.
            bool known = player->GetDuration(duration);
            std::printf("position=%.3f duration=%.3f running=%d\n", position, duration,
                        player->IsRunning() ? 1 : 0);
            std::fflush(stdout);
            // Whichever comes first: the limit, or the end of the stream (where the position
            // stays at the duration).
            if ((known && position >= duration) || (limit >= 0.0 && position >= limit))
                break;
        }
        player->Stop();
        delete player;
    }
    std::printf("render=%d\n", rendered);
    media::MediaShutdown();
    return rendered ? 0 : 1;
}

} // namespace

MDPROBE_COMMAND(mplay, "mplay",
                "FILE [SECONDS] [VOLUME]: play through the media graph until the end or "
                "SECONDS, printing position=P duration=D running=0|1 every 200 ms, "
                "then render=0|1",
                Mplay);
