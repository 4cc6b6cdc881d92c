/*
 * Runs a graphical program under its own X server, sends it keys and clicks, and reads its windows
 * back through command-line tools. Launch and Stop carry the process handling for the display, the
 * bus and the player, and rely on each child leading its own process group. A Display has to
 * outlive its Players, which keep a reference to it and send their window queries through it. A
 * Player is configured first, then started, then waited for: WaitForMainWindow stores the window
 * id that Key and Click use. Start-up is asynchronous throughout, so readiness is polled with
 * WaitUntil.
 */
#include "PlayerHarness.h"

#include "Process.h"
#include "TempFolder.h"

#include <QByteArray>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {

namespace {

// Returns an empty string when the folder cannot be made; callers that need the folder test for
// that.
std::string MakeFolder(const std::string& what) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/melodeck-e2e-" + what + "-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return std::string();
    chmod(buf.data(), 0700);
    return buf.data();
}

// Wraps a string as one shell word. A single quote inside closes the quoting, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace

// Returns the child's pid, or -1 when fork fails. A program that cannot be executed is not
// reported here: the child then ends with status 127, which shows up when it is waited for.
pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& cwd, const std::string& errFile) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers a parent that ends after the prctl call. If the parent was already
    // gone by then, the child has been given another parent and would live on, so it leaves here.
    if (getppid() != parent)
        _exit(127);
    // Stop signals the negative pid, which reaches helpers the child starts as well. Without a
    // group of its own the child would stay in the test's group.
    setpgid(0, 0);
    for (const std::string& e : env) {
        const size_t eq = e.find('=');
        if (eq == std::string::npos)
            unsetenv(e.c_str());
        else
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    // The change of folder comes before errFile is opened, so a relative errFile would be resolved
    // inside cwd.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
        _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    const int err =
        errFile.empty() ? null : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The PATH searched is the child's, after the environment changes above.
    execvp(args[0], args.data());
    _exit(127);
}

// Also reaps the child, so its pid must not be used afterwards. The guard matters: for 0 or -1 the
// kill calls below would address the caller's own group or every process it may signal.
void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    // The child may not have reached setpgid yet, in which case the group does not exist and the
    // first kill finds nothing; the direct one still arrives.
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        // 100 polls 20 ms apart give the two seconds of grace.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        Sleep(20);
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string ProgramPath() {
    return std::string(MELODECK_BINARY_DIR) + "/src/app/melodeck";
}

std::string Fixture(const std::string& relative) {
    return std::string(MELODECK_FIXTURES) + "/" + relative;
}

// ---- Display -----------------------------------------------------------------------------

Display::Display(Options options) {
    // Starting from the pid spreads test processes running at once over displays 100 to 399: pid
    // 1234 starts at 100 + 34 = 134. Numbers whose lock file exists are then skipped.
    int number = 100 + static_cast<int>(getpid() % 300);
    while (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
        ++number;
    m_name = ":" + std::to_string(number);
    // -noreset: by default the server starts over whenever its last client leaves, and a
    // client connecting meanwhile (the next test's player) is refused.
    m_children.push_back(
        Launch({"Xvfb", m_name, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, {},
               "", ""));
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    // The socket file alone does not prove that the server answers, so a real client has to
    // succeed too.
    m_ok = WaitUntil(
        [&] { return access(socket.c_str(), F_OK) == 0 && Xdotool("getmouselocation"); }, 10000);
    if (!m_ok)
        return;
    const std::vector<std::string> env = {"DISPLAY=" + m_name};
    if (options.windowManager) {
        m_children.push_back(Launch({"openbox", "--sm-disable"}, env, "", ""));
        m_ok = WaitUntil(
            [&] {
                // A window manager sets this root property once it has taken over; until then
                // xprop prints no window id.
                return Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                       std::string::npos;
            },
            10000);
    }
    if (options.tray && m_ok) {
        m_children.push_back(
            Launch({"trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel", "--width",
                    "64", "--heighttype", "pixel", "--height", "24", "--expand", "false",
                    "--SetDockType", "false", "--transparent", "false"},
                   env, "", ""));
        m_ok = WaitUntil([&] { return !Run("xdotool search --class trayer").empty(); }, 10000);
    }
}

Display::~Display() {
    // Stopped in reverse order of starting, so the tray and window manager go before the server
    // they are connected to.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        Stop(*it);
}

// cmd is pasted into a shell line as it stands, so arguments with special characters must be
// quoted by the caller. The environment prefix and the 15-second limit apply to its first command;
// error output is dropped.
std::string Display::Run(const std::string& cmd, int* status) const {
    const auto t0 = std::chrono::steady_clock::now();
    const testsupport::CommandResult r = testsupport::RunCommand(
        "DISPLAY=" + m_name + " LC_ALL=C.UTF-8 timeout 15 " + cmd + " 2>/dev/null");
    if (std::getenv("MD_E2E_TRACE"))
        std::fprintf(stderr, "%6lld ms  %s\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - t0)
                                                .count()),
                     cmd.c_str());
    if (status)
        *status = r.status;
    return r.out;
}

bool Display::Xdotool(const std::string& args) const {
    int status = -1;
    Run("xdotool " + args, &status);
    return status == 0;
}

void Display::MoveTo(int x, int y) const {
    // --sync waits for the pointer to move, which it never does when it is there already.
    const std::string at = Run("xdotool getmouselocation --shell");
    // Compares whole lines: the closing newline keeps Y=2 from matching Y=20.
    if (at.find("X=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n") != std::string::npos)
        return;
    Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
}

// The crop is written as WIDTHxHEIGHT+X+Y, for example 362x186+10+10. When the capture fails the
// result is a null image, which callers can test. The fixed pixel format lets screenshots be
// compared directly.
QImage Display::Screenshot(const Rect& r) const {
    const std::string png =
        Run("import -window root -crop " + std::to_string(r.w) + "x" + std::to_string(r.h) + "+" +
            std::to_string(r.x) + "+" + std::to_string(r.y) + " png:-");
    QImage image;
    image.loadFromData(QByteArray(png.data(), static_cast<int>(png.size())), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

// Keys other than the four below are ignored, and fields that are not reported stay 0, so a window
// that has vanished gives an empty rectangle instead of an error.
Rect Display::Geometry(const std::string& window) const {
    Rect r;
    std::istringstream in(Run("xdotool getwindowgeometry --shell " + window));
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            r.x = value;
        else if (key == "Y")
            r.y = value;
        else if (key == "WIDTH")
            r.w = value;
        else if (key == "HEIGHT")
            r.h = value;
    }
    return r;
}

bool Display::IsViewable(const std::string& window) const {
    return Run("xwininfo -id " + window).find("IsViewable") != std::string::npos;
}

bool Display::IsOverrideRedirect(const std::string& window) const {
    return Run("xwininfo -wm -id " + window).find("Override Redirect State: yes") !=
               std::string::npos ||
           Run("xwininfo -id " + window).find("Override Redirect State: yes") != std::string::npos;
}

int Display::Opacity(const std::string& window) const {
    const std::string out = Run("xprop -id " + window + " _NET_WM_WINDOW_OPACITY");
    const size_t eq = out.find(" = ");
    if (eq == std::string::npos)
        return 255;
    // The property is a 32-bit number, too large for a signed int, hence strtod. Full scale
    // 4294967295 maps to 255, and 2147483648 gives 127.5 plus 0.5 for rounding, so 128.
    const double value = std::strtod(out.c_str() + eq + 3, nullptr);
    return static_cast<int>(value * 255.0 / 4294967295.0 + 0.5);
}

std::vector<std::string> Display::WindowsOf(pid_t pid, bool visibleOnly) const {
    std::vector<std::string> ids;
    std::istringstream in(Run("xdotool search " + std::string(visibleOnly ? "--onlyvisible " : "") +
                              "--pid " + std::to_string(pid)));
    for (std::string id; in >> id;)
        ids.push_back(id);
    return ids;
}

// xdotool treats the name as a regular expression; Quote protects it from the shell only.
std::vector<std::string> Display::WindowsNamed(const std::string& name) const {
    std::vector<std::string> ids;
    std::istringstream in(Run("xdotool search --onlyvisible --name " + Quote(name)));
    for (std::string id; in >> id;)
        ids.push_back(id);
    return ids;
}

// ---- Player ------------------------------------------------------------------------------

Player::Player(const Display& display, const std::string& config) : m_display(display) {
    m_folder = MakeFolder("cwd");
    m_runtime = MakeFolder("run");
    if (!config.empty())
        testsupport::WriteFile(m_folder + "/config.cfg", config);
}

Player::~Player() {
    // A status of 0 or more means the process has been reaped, and its pid may by now belong to
    // another process.
    if (m_pid > 0 && m_status < 0)
        Stop(m_pid);
    testsupport::RunCommand("rm -rf " + Quote(m_folder));
    // A shared runtime folder belongs to the other player, which may still be using it.
    if (!m_sharedRuntime)
        testsupport::RunCommand("rm -rf " + Quote(m_runtime));
}

bool Player::Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {ProgramPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Forgets the previous run, so that Running and WaitForMainWindow report on the new process.
    m_status = -1;
    m_main.clear();
    // Without a bus of its own, one that does not exist: never the developer's.
    const std::string bus = m_bus.empty() ? "unix:path=" + m_runtime + "/no-bus" : m_bus;
    // The bare QT_QPA_PLATFORM unsets that variable: a platform chosen for the test process itself
    // must not keep the player off the X display.
    std::vector<std::string> env = {"DISPLAY=" + m_display.Name(), "XDG_RUNTIME_DIR=" + m_runtime,
                                    "QT_QPA_PLATFORM", "HOME=" + m_folder,
                                    "DBUS_SESSION_BUS_ADDRESS=" + bus};
    if (m_scale != 1)
        env.push_back("QT_SCALE_FACTOR=" + std::to_string(m_scale));
    // config.cfg is found through the working folder, and stderr.log is emptied at each start. A
    // true result means that the fork succeeded, not that the program runs.
    m_pid = Launch(argv, env, m_folder, m_folder + "/stderr.log");
    return m_pid > 0;
}

std::string Player::WaitForMainWindow(int ms) {
    WaitUntil(
        [&] {
            for (const std::string& id : m_display.WindowsOf(m_pid)) {
                const Rect g = m_display.Geometry(id);
                // Size and title together pick the window out: at scale 2 it must be 724 x 372.
                // xdotool ends the title with a newline, which is part of the comparison.
                if (g.w == 362 * m_scale && g.h == 186 * m_scale &&
                    m_display.Run("xdotool getwindowname " + id) == "Melodeck\n") {
                    m_main = id;
                    return true;
                }
            }
            return false;
        },
        ms);
    return m_main;
}

std::string Player::PlaylistWindow() const {
    // Hidden windows are included, so the id can be had while the playlist is closed. There is a
    // single look, with no waiting.
    for (const std::string& id : m_display.WindowsOf(m_pid, false)) {
        const Rect g = m_display.Geometry(id);
        if (g.w == 362 * m_scale && g.h == 362 * m_scale)
            return id;
    }
    return std::string();
}

// Reaps the process when it has ended and keeps its status, since waitpid can deliver that only
// once.
bool Player::Running() {
    if (m_status >= 0 || m_pid <= 0)
        return false;
    int st = 0;
    if (waitpid(m_pid, &st, WNOHANG) == m_pid) {
        // Death by a signal is encoded as a shell does it: signal 9 gives 137. The value is never
        // negative, which leaves -1 to mean not yet ended.
        m_status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
        return false;
    }
    return true;
}

int Player::WaitForExit(int ms) {
    if (WaitUntil([&] { return !Running(); }, ms))
        return m_status;
    Stop(m_pid);
    // Stop has reaped the process, so a status is filled in here; otherwise Running would go on
    // waiting for it and the destructor would signal its old pid.
    m_status = 255;
    return -1;
}

std::string Player::ConfigText() const {
    return testsupport::ReadFile(m_folder + "/config.cfg");
}

std::string Player::Stderr() const {
    return testsupport::ReadFile(m_folder + "/stderr.log");
}

void Player::Key(const std::string& keys) {
    // Needs the id stored by WaitForMainWindow. The keys go to whichever window has the focus, so
    // the focus change is waited for first.
    m_display.Xdotool("windowfocus --sync " + m_main);
    m_display.Xdotool("key --delay 40 " + keys);
}

void Player::Click(int x, int y, int button) {
    // The position is read at each click, so a moved window is still hit. With the window at (20,
    // 20) and scale 2, point (336, 11) becomes (692, 42) on screen.
    const Rect g = m_display.Geometry(m_main);
    m_display.MoveTo(g.x + x * m_scale, g.y + y * m_scale);
    m_display.Xdotool("click " + std::to_string(button));
}

} // namespace e2e

namespace e2e {

// ---- SessionBus --------------------------------------------------------------------------

SessionBus::SessionBus() {
    m_dir = MakeFolder("bus");
    if (m_dir.empty())
        return;
    const std::string file = m_dir + "/address";
    // The address is written under another name and then renamed, so once the file exists it is
    // complete. The long sleep keeps the bus up, because dbus-run-session ends it together with
    // its command.
    m_pid =
        Launch({"dbus-run-session", "--", "sh", "-c",
                "printf %s \"$DBUS_SESSION_BUS_ADDRESS\" > " + Quote(file + ".new") + " && mv " +
                    Quote(file + ".new") + " " + Quote(file) + " && exec sleep 100000"},
               {}, m_dir, "");
    WaitUntil([&] { return access(file.c_str(), F_OK) == 0; }, 10000);
    m_address = testsupport::ReadFile(file);
}

SessionBus::~SessionBus() {
    Stop(m_pid); // the whole group: the shell's sleep, dbus-run-session and its daemon
    if (!m_dir.empty())
        testsupport::RunCommand("rm -rf " + Quote(m_dir));
}

// Unlike Display::Run, this mixes error output into the result, so a failing command's message can
// be seen in it.
std::string SessionBus::Run(const std::string& cmd, int* status) const {
    const testsupport::CommandResult r =
        testsupport::RunCommand("DBUS_SESSION_BUS_ADDRESS=" + Quote(m_address) +
                                " LC_ALL=C.UTF-8 timeout 15 " + cmd + " 2>&1");
    if (status)
        *status = r.status;
    return r.out;
}

SessionBus::Signals::Signals(const SessionBus& bus) {
    m_file = MakeFolder("signals");
    if (m_file.empty())
        return;
    m_file += "/log";
    // Launch sends standard output nowhere: the monitor writes through a shell.
    m_pid = Launch({"sh", "-c",
                    "exec dbus-monitor --address " + Quote(bus.Address()) +
                        " \"type='signal',path='/org/mpris/MediaPlayer2'\" > " + Quote(m_file)},
                   {}, "", "");
    // It is listening once it has become a monitor (and so lost its own name).
    WaitUntil([&] { return testsupport::ReadFile(m_file).find("NameLost") != std::string::npos; },
              10000);
}

SessionBus::Signals::~Signals() {
    Stop(m_pid);
    // m_file is the log inside the folder made for it, so its parent is removed. It is empty when
    // no folder could be made, and then nothing is deleted.
    const size_t slash = m_file.rfind('/');
    if (slash != std::string::npos)
        testsupport::RunCommand("rm -rf " + Quote(m_file.substr(0, slash)));
}

std::string SessionBus::Signals::Text() const {
    return testsupport::ReadFile(m_file);
}

int SessionBus::Signals::Count(const std::string& member) const {
    const std::string text = Text();
    const std::string key = "path=/org/mpris/MediaPlayer2; interface=";
    int n = 0;
    // Looks at the rest of each header line that names the player's object. The member is matched
    // as a prefix, so Track would count TrackListReplaced too. A last line without a newline is
    // still read, up to the end of the text.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const size_t end = text.find('\n', at);
        if (text.substr(at, end - at).find("member=" + member) != std::string::npos)
            ++n;
    }
    return n;
}

// ---- menu 157 ----------------------------------------------------------------------------

std::vector<Rect> Popups(const Display& display, pid_t pid) {
    std::vector<Rect> menus;
    for (const std::string& id : display.WindowsOf(pid)) {
        const Rect g = display.Geometry(id);
        // The size test drops small windows such as a 64 x 24 tray icon, and comes first because
        // the override-redirect check runs further commands.
        if (g.w > 60 && g.h > 40 && display.IsOverrideRedirect(id))
            menus.push_back(g);
    }
    return menus;
}

std::vector<double> MarkRows(const QImage& menu) {
    std::vector<double> rows;
    bool inMark = false;
    int start = 0;
    // Three pixels are left out at each edge so that the menu's frame is not taken for a mark.
    for (int y = 3; y < menu.height() - 3; ++y) {
        int bright = 0;
        for (int x = 3; x < 26 && x < menu.width(); ++x)
            bright += qGray(menu.pixel(x, y)) > 170;
        if (bright > 0 && !inMark)
            inMark = true, start = y;
        // A run of bright rows ends at the first dark row, or at the last row scanned. In a menu
        // 100 high, a mark on rows 20 to 27 closes at y = 28 and gives (20 + 28) / 2 / 100 = 0.24.
        if ((bright == 0 || y == menu.height() - 4) && inMark) {
            inMark = false;
            rows.push_back((start + y) / 2.0 / menu.height());
        }
    }
    return rows;
}

std::vector<double> SubmenuMarks(const Display& display, const Player& p,
                                 const std::function<void()>& open, const char* key) {
    open();
    if (!WaitUntil([&] { return Popups(display, p.Pid()).size() == 1; }, 5000))
        return {-1};
    display.Xdotool(std::string("key ") + key);
    std::vector<Rect> menus;
    // The predicate stores the list it tested, so menus holds the last one seen even on time-out.
    WaitUntil([&] { return (menus = Popups(display, p.Pid())).size() == 2; }, 5000);
    Sleep(200);
    // -1 stands for menus that did not open; an empty result means that the submenu was read and
    // had no mark.
    std::vector<double> marks{-1};
    if (menus.size() == 2) {
        // The order of the windows says nothing about which is the submenu, so the lower of the
        // two is taken.
        const Rect sub = menus[0].h < menus[1].h ? menus[0] : menus[1];
        marks = MarkRows(display.Screenshot(sub));
    }
    // One Escape closes the submenu and the next its parent; the pause lets the first take effect.
    display.Xdotool("key Escape");
    Sleep(100);
    display.Xdotool("key Escape");
    WaitUntil([&] { return Popups(display, p.Pid()).empty(); }, 3000);
    return marks;
}

} // namespace e2e
