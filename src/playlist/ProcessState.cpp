/*
 * Returns the playback globals and quit request to their starting state.
 */
#include "playlist/ProcessState.h"

#include "platform/ui/Wnd.h"
#include "playlist/Globals.h"

void ResetProcessState() {
    ResetPlaybackGlobals();
    ClearQuitRequest();
}
