// start_time [--name NAME] [--min W H] -- COMMAND...: starts COMMAND and prints the time in
// milliseconds from its start until its main window is mapped on the X display: the first
// top-level window at least W x H pixels (default 200 x 80) that is mapped, and named NAME
// when a name is given. The command is left running; its process id is printed after the
// time ("ms pid"). It gives up after 20 s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

std::string NameOf(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string name;
    if (r) {
        name.assign(static_cast<const char*>(xcb_get_property_value(r)),
                    size_t(xcb_get_property_value_length(r)));
        free(r);
    }
    return name;
}

} // namespace

int main(int argc, char** argv) {
    std::string wanted;
    int minW = 200, minH = 80;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--name") && i + 1 < argc)
            wanted = argv[++i];
        else if (!std::strcmp(argv[i], "--min") && i + 2 < argc)
            minW = std::atoi(argv[++i]), minH = std::atoi(argv[++i]);
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: start_time [--name NAME] [--min W H] -- COMMAND...\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "start_time: no display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Not our output: a caller reading it would otherwise wait for the command to end.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[i + 1], argv + i + 1);
        _exit(127);
    }
    alarm(20); // no window by then: the default action ends this process
    for (;;) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (!e)
            return 1;
        if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const auto ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            xcb_get_geometry_reply_t* g =
                xcb_get_geometry_reply(c, xcb_get_geometry(c, m->window), nullptr);
            const bool big = g && g->width >= minW && g->height >= minH;
            free(g);
            if (big && (wanted.empty() || NameOf(c, m->window) == wanted)) {
                std::printf("%.1f %d\n", ms, int(pid));
                free(e);
                return 0;
            }
        }
        free(e);
    }
}
