#include "platform/ui/X11ShmRing.h"

#include <QCoreApplication>
#include <QPointer>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>

namespace {

QPointer<X11ShmRing> g_ring;
xcb_connection_t* g_triedFor = nullptr; // the connection the ring was last made for

// Memory can be shared only with a server on this machine, reached through a local socket;
// passing the memory's descriptor over anything else would break the connection.
bool LocalServer(xcb_connection_t* c) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    return getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
           addr.ss_family == AF_UNIX;
}

bool ServerTakesDescriptors(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present)
        return false;
    xcb_shm_query_version_reply_t* v =
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    const bool ok = v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2));
    std::free(v);
    return ok;
}

} // namespace

X11ShmRing* X11ShmRing::For(xcb_connection_t* c) {
    if (g_ring && g_ring->m_c == c)
        return g_ring;
    if (g_triedFor == c || !qApp)
        return nullptr;
    g_triedFor = c;
    delete g_ring.data();
    if (!LocalServer(c) || !ServerTakesDescriptors(c))
        return nullptr;

    const size_t size = 2 * kHalf;
    const int fd = memfd_create("melodeck-pictures", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    void* base = MAP_FAILED;
    if (ftruncate(fd, off_t(size)) == 0)
        base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // The server only reads it. The descriptor is closed by the request's sending.
    const uint32_t seg = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_fd_checked(c, seg, fd, 1));
    if (error) {
        std::free(error);
        munmap(base, size);
        return nullptr;
    }
    g_ring = new X11ShmRing(c, static_cast<uint8_t*>(base), seg);
    return g_ring;
}

X11ShmRing::X11ShmRing(xcb_connection_t* c, uint8_t* base, uint32_t seg)
    : QObject(qApp), m_c(c), m_base(base), m_seg(seg) {}

X11ShmRing::~X11ShmRing() {
    // Destroyed with the application, when the connection may already be closed: the
    // server lets go of the segment when the connection ends.
    munmap(m_base, 2 * kHalf);
}

uint8_t* X11ShmRing::Take(size_t bytes, uint32_t* offset) {
    bytes = (bytes + 3) & ~size_t(3);
    if (bytes > kHalf)
        return nullptr;
    if (m_used + bytes > kHalf) {
        // Everything sent so far that reads this half comes before the marker.
        m_mark[m_half] = xcb_get_input_focus(m_c);
        m_marked[m_half] = true;
        m_half ^= 1;
        m_used = 0;
        if (m_marked[m_half]) {
            std::free(xcb_get_input_focus_reply(m_c, m_mark[m_half], nullptr));
            m_marked[m_half] = false;
        }
    }
    *offset = uint32_t(size_t(m_half) * kHalf + m_used);
    m_used += bytes;
    return m_base + *offset;
}
