// CPlayerApp: the program. It reads the command line, lets one instance run per user
// (the lock "Melodeck"), opens the display (the xcb platform unless the user chose
// another), starts the media framework, records the working directory as the folder of
// config.cfg (and session.m3u8), and runs the main window until its fade-out ends.
#pragma once

#include <string>
#include <vector>

class CPlayerApp {
  public:
    // Runs the whole program; returns the exit status: 0 (also for a second instance,
    // which ends at once without a window), 1 when no display could be opened, 2 for a
    // bad command line.
    int Run(int argc, char** argv);

  private:
    // session: false for --no-session.
    int InitInstance(const std::vector<std::string>& files, bool session);
    void ExitInstance();
};
