// End-to-end harness: the real program under a private X server, driven as a user drives
// it (xdotool presses keys and clicks), watched from outside (xdotool and xprop read the
// windows, `import` takes screenshots), heard through the private sound rig.
//
// Each Player runs in a folder of its own (its working directory, so its config.cfg) with
// its own XDG_RUNTIME_DIR (so a Melodeck the developer runs does not hold the lock) and no
// session bus, unless it is given a private one (SessionBus).
#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// An Xvfb display, with a system tray (trayer) and a window manager (openbox) when asked.
class Display {
  public:
    struct Options {
        bool tray = false;
        bool windowManager = false;
    };
    explicit Display(Options options);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Name() const { return m_name; }
    // The tray's area on screen (trayer sits at the top left).
    Rect TrayArea() const { return Rect{0, 0, 64, 24}; }

    // Runs a command with DISPLAY set; its standard output.
    std::string Run(const std::string& cmd, int* status = nullptr) const;
    bool Xdotool(const std::string& args) const;
    // Moves the pointer to (x, y) and waits until it is there.
    void MoveTo(int x, int y) const;
    // The root window as an image, or the part of it given.
    QImage Screenshot(const Rect& part) const;
    Rect Geometry(const std::string& window) const;
    bool IsViewable(const std::string& window) const;
    // Popup menus and tooltips: windows the window manager never sees.
    bool IsOverrideRedirect(const std::string& window) const;
    // _NET_WM_WINDOW_OPACITY as 0..255 (255 when the property is absent: opaque).
    int Opacity(const std::string& window) const;
    // Visible windows of a process.
    std::vector<std::string> WindowsOf(pid_t pid, bool visibleOnly = true) const;
    std::vector<std::string> WindowsNamed(const std::string& name) const;

  private:
    pid_t Spawn(const std::vector<std::string>& argv);
    bool m_ok = false;
    std::string m_name;
    std::vector<pid_t> m_children;
};

// A private session bus (dbus-run-session), for the player's media control; stopped with
// the object.
class SessionBus {
  public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool Ok() const { return !m_address.empty(); }
    const std::string& Address() const { return m_address; }
    // Runs a command (playerctl, gdbus...) on this bus; its standard output.
    std::string Run(const std::string& cmd, int* status = nullptr) const;

    // The signals sent from the player's object while it lives (dbus-monitor).
    class Signals {
      public:
        explicit Signals(const SessionBus& bus);
        ~Signals();
        // How many of the signal `member` (PropertiesChanged, TrackListReplaced) came so far.
        int Count(const std::string& member) const;
        // Every signal so far, as dbus-monitor prints them.
        std::string Text() const;

      private:
        pid_t m_pid = -1;
        std::string m_file;
    };

  private:
    std::string m_address, m_dir;
    pid_t m_pid = -1;
};

class Player {
  public:
    // A fresh working folder and runtime folder; `config` (when not empty) is written to
    // config.cfg there before the start.
    explicit Player(const Display& display, const std::string& config = std::string());
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Runs with another player's runtime folder (so it meets that one's lock).
    void ShareRuntimeFolder(const Player& other) {
        m_runtime = other.m_runtime;
        m_sharedRuntime = true;
    }
    // Runs on the given session bus (by default on none).
    void UseSessionBus(const SessionBus& bus) { m_bus = bus.Address(); }
    // Runs as on a screen of `ratio` device pixels per pixel (Qt's QT_SCALE_FACTOR): its
    // windows are found by their size at that ratio, and Click takes logical points.
    void UseScale(int ratio) { m_scale = ratio; }
    int Scale() const { return m_scale; }
    // Starts `melodeck args...`; false when it could not be run.
    bool Start(const std::vector<std::string>& args = {});
    // Waits until the main window is mapped; its window id, or "" on time-out.
    std::string WaitForMainWindow(int ms = 10000);
    // The playlist window (the process's other 362 x 362 window); "" when none.
    std::string PlaylistWindow() const;
    const std::string& MainWindow() const { return m_main; }
    // Waits for the process to end; its exit status, or -1 on time-out (it is then killed).
    int WaitForExit(int ms);
    bool Running();
    pid_t Pid() const { return m_pid; }
    const std::string& Folder() const { return m_folder; }
    const std::string& RuntimeFolder() const { return m_runtime; }
    std::string ConfigText() const;
    std::string Stderr() const;

    // Input to the main window: keys (xdotool names) with it focused, a click at a point of
    // its client area.
    void Key(const std::string& keys);
    void Click(int x, int y, int button = 1);

  private:
    const Display& m_display;
    std::string m_folder, m_runtime, m_main;
    pid_t m_pid = -1;
    int m_status = -1;
    bool m_sharedRuntime = false;
    std::string m_bus;
    int m_scale = 1;
};

void Sleep(int ms);

// Forks `argv` (looked up on PATH) with the given environment changes ("NAME=value" sets,
// "NAME" alone unsets) in the working folder `cwd` (empty: this one), its standard error
// into `errFile` (empty: nowhere). The child leads a process group of its own and ends with
// the test process.
pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& cwd, const std::string& errFile);
// Ends a launched process and its group: SIGTERM, then SIGKILL after two seconds.
void Stop(pid_t pid);

// Menu 157 of a player on screen. The process's popup menus (not its windows, the About
// windows or the tray icon).
std::vector<Rect> Popups(const Display& display, pid_t pid);
// Rows of a menu picture whose check-mark column holds bright pixels (a mark), as fractions
// of the menu's height.
std::vector<double> MarkRows(const QImage& menu);
// Opens the submenu with mnemonic `key` of menu 157 (opened by `open`) and returns the
// marks' rows in it ({-1} when the menus did not open); the menus are closed again.
std::vector<double> SubmenuMarks(const Display& display, const Player& p,
                                 const std::function<void()>& open, const char* key);

// Polls `done` every 50 ms for up to `ms` milliseconds.
template <class F> bool WaitUntil(F done, int ms) {
    for (int waited = 0;; waited += 50) {
        if (done())
            return true;
        if (waited >= ms)
            return false;
        Sleep(50);
    }
}

// The program's path in the build tree, and the fixtures' folder.
std::string ProgramPath();
std::string Fixture(const std::string& relative);

} // namespace e2e
