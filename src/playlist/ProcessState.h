// The state one run of the program keeps process-wide: the playback globals and the quit
// message that ends the modal loops.
#pragma once

// Both back to how the program starts, so that windows built one after another in one
// process (the tests do) each begin as a new run would.
void ResetProcessState();
