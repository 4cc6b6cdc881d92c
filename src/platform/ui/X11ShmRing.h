// Inside the window layer: memory shared with the X server, for pictures put onto windows
// many times a second. A picture copied into it goes to the server as one small request
// naming where it lies, instead of its pixels written through the connection's socket:
// for the spectrum that is most of the cost of a frame (the socket's buffers, the copy
// into them and their accounting).
//
// The server reads the memory when it gets to the request, later, so a place is not
// written again before the server has read it. The memory is used as two halves in turn:
// on leaving a half a marker request is sent, and its reply, which by then has long come,
// is taken before that half is written again. Used on the GUI thread only.
#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <xcb/xcb.h>

class X11ShmRing : public QObject {
  public:
    // The ring for Qt's connection `c`, made on first use; nullptr when the server cannot
    // share memory with this program (a display over the network, no MIT-SHM 1.2, the
    // memory refused), in which case pictures go through the socket.
    static X11ShmRing* For(xcb_connection_t* c);
    ~X11ShmRing() override;

    // Where `bytes` may be written now, and that place's offset in the segment; nullptr
    // when a picture that large would take more than half the ring.
    uint8_t* Take(size_t bytes, uint32_t* offset);
    uint32_t Segment() const { return m_seg; }

  private:
    X11ShmRing(xcb_connection_t* c, uint8_t* base, uint32_t seg);

    static constexpr size_t kHalf = 512 * 1024;

    xcb_connection_t* m_c;
    uint8_t* m_base;
    uint32_t m_seg;
    int m_half = 0;    // the half being written
    size_t m_used = 0; // bytes of it taken
    xcb_get_input_focus_cookie_t m_mark[2] = {};
    bool m_marked[2] = {false, false}; // a marker's reply is still to be taken
};
