// mdprobe config DIR: reads DIR/config.cfg and prints the settings in effect.
#include "Command.h"
#include "app/Config.h"

#include <cstdio>

static int RunConfig(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mdprobe config DIR\n");
        return 2;
    }
    ConfigSettings s;
    // The result is only printed, not turned into the exit status. A script has to look at
    // loaded=, since the settings are printed and 0 is returned either way.
    int loaded = LoadConfig(argv[1], s);
    std::printf("loaded=%d\nx=%d\ny=%d\ntopmost=%d\nplaylist=%d\nplaymode=%u\n", loaded, s.x, s.y,
                s.topMost, s.showPlayList, unsigned(s.playMode));
    return 0;
}

MDPROBE_COMMAND(config, "config",
                "DIR  print loaded= x= y= topmost= playlist= playmode=", RunConfig);
