#include "app/PlayerApp.h"

#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "app/PlayerDlg.h"
#include "app/SingleInstance.h"
#include "app/mpris/HandOver.h"
#include "app/mpris/MprisService.h"
#include "platform/file/Path.h"
#include "platform/media/MediaGraph.h"
#include "platform/ui/FirstShow.h"
#include "platform/ui/Wnd.h"
#include "playlist/Globals.h"

#include <QApplication>
#include <QDBusConnection>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// While the application object opens the display, Qt's complaints are held back: when it
// cannot, the platform plugin ends the process with a fatal message (an abort and a core
// file); we say it in one line and end with status 1 instead.
std::vector<std::string>* g_held = nullptr;

void HoldMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        std::fprintf(stderr,
                     "melodeck: cannot open the display%s%s%s; start it in a desktop "
                     "session or under Xvfb\n",
                     display.isEmpty() ? " (DISPLAY is not set" : " (DISPLAY=", display.constData(),
                     ")");
        std::fflush(stderr);
        _exit(1);
    }
    if (g_held)
        g_held->push_back(qFormatLogMessage(type, context, text).toStdString());
}

} // namespace

int CPlayerApp::Run(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine cl = ParseCommandLine(args, CurrentDirectory());
    switch (cl.action) {
    case CommandLine::kHelp:
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    case CommandLine::kVersion:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    case CommandLine::kError:
        std::fprintf(stderr, "melodeck: %s\n%s", cl.error.c_str(), UsageText().c_str());
        return 2;
    case CommandLine::kRun:
        break;
    }
    return InitInstance(cl.files, cl.session);
}

int CPlayerApp::InitInstance(const std::vector<std::string>& files, bool session) {
    // One instance per user. The melodeck command normally holds the lock already and
    // passes it on; started another way, a second start ends here as it does there, silently.
    // Over the session bus, when there is one and the running player answers, the files it
    // was given go to that player; given none, that player shows its windows (it may be
    // hidden in the tray).
    CSingleInstance lock;
    if (!lock.TakePassed(kInstanceLockName) &&
        lock.Acquire(kInstanceLockName) == CSingleInstance::kAlreadyRunning) {
        if (!files.empty())
            HandOverFiles(files);
        else
            RaiseRunningPlayer();
        return 0;
    }

    SetQtStartOptions();
    // Qt is given the program's name only: no argument of ours is a Qt option.
    static int qtArgc = 1;
    static char qtName[] = "melodeck";
    static char* qtArgv[] = {qtName, nullptr};
    std::vector<std::string> held;
    g_held = &held;
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessages);
    auto app = std::make_unique<QApplication>(qtArgc, qtArgv);
    ForgetQtStartOptions();
    qInstallMessageHandler(previous);
    g_held = nullptr;
    for (const std::string& line : held)
        std::fprintf(stderr, "%s\n", line.c_str());
    QApplication::setQuitOnLastWindowClosed(false);

    // Joining the session bus starts on a thread of its own: the first window shown asks
    // for the bus (the accessibility bridge) and would otherwise wait there for the
    // connection, or without a bus for libdbus's attempt to launch one.
    std::thread busWarmUp([] { QDBusConnection::sessionBus(); });
    g_strBaseDir = CurrentDirectory();
    if (g_strBaseDir.empty())
        g_strBaseDir = ".";
    g_bInfoDlgOpen = 0;
    {
        CPlayerDlg dlg;
        dlg.SetCommandLineFiles(files);
        dlg.UseSession(session);
        // In place of COM: the media framework for non-MP3 tracks, made ready on a thread
        // of its own once the main window has been asked for (it loads plug-ins, which
        // would hold the dynamic loader's lock against the window's own).
        dlg.SetAfterMapRequest([] { media::MediaStartupInBackground(); });
        // On the session bus once the main window is on screen: connecting can take tens of
        // milliseconds (without a bus, libdbus first tries to launch one). Without a bus the
        // player runs as before.
        CMprisService mpris(dlg);
        RunAfterFirstShow(&mpris, [&mpris] { mpris.Start(); });
        dlg.DoModal();
    } // the engine is stopped and gone before the media framework ends
    busWarmUp.join();
    ExitInstance();
    app.reset();
    return 0;
}

void CPlayerApp::ExitInstance() {
    CAboutDlg::CloseAll();
    media::MediaShutdown();
}
