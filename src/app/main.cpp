// melodeck [FILE...]: the player.
#include "app/PlayerApp.h"

int main(int argc, char** argv) {
    CPlayerApp app;
    return app.Run(argc, argv);
}
