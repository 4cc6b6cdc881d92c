#include "app/mpris/HandOver.h"

#include "app/mpris/MprisRules.h"

#include <chrono>
#include <cstring>
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <thread>

namespace {

// libdbus is opened only when a player is already running: a first start, which becomes
// the player at once, never loads it (nor the libraries it pulls in).
#define MD_DBUS_FUNCTIONS(X)                                                                       \
    X(dbus_error_init)                                                                             \
    X(dbus_error_free)                                                                             \
    X(dbus_bus_get_private)                                                                        \
    X(dbus_connection_set_exit_on_disconnect)                                                      \
    X(dbus_connection_send_with_reply_and_block)                                                   \
    X(dbus_connection_close)                                                                       \
    X(dbus_connection_unref)                                                                       \
    X(dbus_message_new_method_call)                                                                \
    X(dbus_message_set_auto_start)                                                                 \
    X(dbus_message_unref)                                                                          \
    X(dbus_message_iter_init_append)                                                               \
    X(dbus_message_iter_open_container)                                                            \
    X(dbus_message_iter_append_fixed_array)                                                        \
    X(dbus_message_iter_close_container)                                                           \
    X(dbus_message_iter_abandon_container_if_open)

struct DBusApi {
#define MD_DECLARE(name) decltype(&::name) name = nullptr;
    MD_DBUS_FUNCTIONS(MD_DECLARE)
#undef MD_DECLARE
};

// The library's functions, or null when it cannot be opened (then there is no bus to use).
const DBusApi* LoadDBus() {
    static const DBusApi* loaded = []() -> const DBusApi* {
        void* lib = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        static DBusApi api;
#define MD_RESOLVE(name)                                                                           \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(lib, #name));                            \
    if (!api.name)                                                                                 \
        return nullptr;
        MD_DBUS_FUNCTIONS(MD_RESOLVE)
#undef MD_RESOLVE
        return &api;
    }();
    return loaded;
}

// Errors meaning the player holds the lock but has not yet put its object on the bus.
bool NotThereYet(const char* error) {
    for (const char* name : {DBUS_ERROR_SERVICE_UNKNOWN, DBUS_ERROR_UNKNOWN_OBJECT,
                             DBUS_ERROR_UNKNOWN_INTERFACE, DBUS_ERROR_NAME_HAS_NO_OWNER})
        if (std::strcmp(error, name) == 0)
            return true;
    return false;
}

// Each path as an array of bytes: a path is bytes, in whatever encoding the disk has.
bool AppendPaths(const DBusApi& d, DBusMessage* call, const std::vector<std::string>& files) {
    DBusMessageIter args, list = DBUS_MESSAGE_ITER_INIT_CLOSED;
    d.dbus_message_iter_init_append(call, &args);
    if (!d.dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "ay", &list))
        return false;
    for (const std::string& f : files) {
        DBusMessageIter bytes = DBUS_MESSAGE_ITER_INIT_CLOSED;
        const char* data = f.data();
        if (!d.dbus_message_iter_open_container(&list, DBUS_TYPE_ARRAY, "y", &bytes) ||
            !d.dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(f.size())) ||
            !d.dbus_message_iter_close_container(&list, &bytes)) {
            d.dbus_message_iter_abandon_container_if_open(&list, &bytes);
            d.dbus_message_iter_abandon_container_if_open(&args, &list);
            return false;
        }
    }
    return d.dbus_message_iter_close_container(&args, &list);
}

// Calls `method` of `interface` on the running player's object, with `files` as its one
// argument when given, waiting up to `boundMs` for the player to take the bus name and to
// answer. True when it answered without an error.
bool CallRunningPlayer(const char* interface, const char* method,
                       const std::vector<std::string>* files, int boundMs) {
    const DBusApi* api = LoadDBus();
    if (!api)
        return false;
    const DBusApi& d = *api;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(boundMs);
    DBusError error;
    d.dbus_error_init(&error);
    // A private connection: it is ours to close, and a lost bus must not end the process.
    DBusConnection* bus = d.dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus) {
        d.dbus_error_free(&error);
        return false;
    }
    d.dbus_connection_set_exit_on_disconnect(bus, FALSE);
    bool answered = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            break;
        DBusMessage* call =
            d.dbus_message_new_method_call(mpris::kBusName, mpris::kObjectPath, interface, method);
        if (!call)
            break;
        d.dbus_message_set_auto_start(call, FALSE);
        if (files && !AppendPaths(d, call, *files)) {
            d.dbus_message_unref(call);
            break;
        }
        DBusMessage* reply =
            d.dbus_connection_send_with_reply_and_block(bus, call, int(left.count()), &error);
        d.dbus_message_unref(call);
        if (reply) {
            d.dbus_message_unref(reply);
            answered = true;
            break;
        }
        const bool retry = error.name && NotThereYet(error.name);
        d.dbus_error_free(&error);
        if (!retry)
            break;
        // The player may hold the lock and not yet the name: ask again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    d.dbus_connection_close(bus);
    d.dbus_connection_unref(bus);
    return answered;
}

} // namespace

bool HandOverFiles(const std::vector<std::string>& files, int boundMs) {
    if (files.empty())
        return false;
    return CallRunningPlayer(mpris::kOpenInterface, "OpenFiles", &files, boundMs);
}

bool RaiseRunningPlayer(int boundMs) {
    return CallRunningPlayer("org.mpris.MediaPlayer2", "Raise", nullptr, boundMs);
}
