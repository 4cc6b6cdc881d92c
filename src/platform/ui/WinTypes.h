// Plain value types and constants of the window layer: rectangles and points in pixels,
// COLORREF colours (0x00BBGGRR), message ids, styles and drawing flags. Everything here
// is data; the behaviour lives in Dc.h, Wnd.h, Dialog.h and Menu.h.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using BOOL = int;
using LONG = int32_t;
using UINT_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;
using LPCSTR = const char*;

#ifndef TRUE
// BOOL is an int, so any nonzero value counts as true: test against 0, as CToolTipCtrl::Activate
// does, not against TRUE.
#define TRUE 1
#define FALSE 0
#endif

// ---- colours ---------------------------------------------------------------------------
constexpr COLORREF RGB(int r, int g, int b) {
    // Red sits in the lowest byte: RGB(255, 128, 0) is 0x000080FF. Each part is cut to 8 bits, so
    // 256 becomes 0 instead of spilling into the next colour.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return c & 0xFF;
}
constexpr int GetGValue(COLORREF c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(COLORREF c) {
    return (c >> 16) & 0xFF;
}
// No result of RGB() equals this, because RGB() leaves the top byte zero.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- words in WPARAM / LPARAM ------------------------------------------------------------
constexpr WORD LOWORD(uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t v) {
    // Takes bits 16 to 31; higher bits of a 64-bit value are dropped.
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) {
    // Packs two 16-bit halves: MAKEWPARAM(5, 300) is 0x012C0005, from which LOWORD gives 5 and
    // HIWORD 300. Larger values lose their upper bits.
    return static_cast<WPARAM>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    // The step through uint32_t keeps the upper half of a 64-bit LPARAM zero even when hi is
    // negative. MAKELPARAM(-5, 10) gives 0x000AFFFB.
    return static_cast<LPARAM>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// Signed coordinates packed in an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM l) {
    // The int16_t cast restores the sign: 0xFFFB reads as -5, where LOWORD would give 65531.
    // Coordinates left of or above the origin depend on this.
    return static_cast<int16_t>(l & 0xFFFF);
}
constexpr int GET_Y_LPARAM(LPARAM l) {
    return static_cast<int16_t>((l >> 16) & 0xFFFF);
}

// ---- geometry ----------------------------------------------------------------------------
struct POINT {
    LONG x = 0, y = 0;
};
struct SIZE {
    LONG cx = 0, cy = 0;
};
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

struct CPoint : POINT {
    // Zero comes from the initializers in POINT, so a default point is (0, 0).
    CPoint() = default;
    CPoint(int px, int py) { x = px, y = py; }
    // Implicit on purpose of use: a plain POINT can be passed wherever a CPoint is expected.
    CPoint(const POINT& p) : POINT(p) {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
};

struct CSize : SIZE {
    CSize() = default;
    CSize(int w, int h) { cx = w, cy = h; }
};

// Rectangles exclude their right and bottom edges, as the layer's drawing does.
struct CRect : RECT {
    CRect() = default;
    CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    CRect(const RECT& r) : RECT(r) {}
    // With the right edge excluded no + 1 is needed: left 10 and right 40 make 30. The result is
    // negative when the edges are swapped; nothing here normalizes them.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    CSize Size() const { return CSize(Width(), Height()); }
    // Swapped edges count as empty too, not only a zero width or height.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool PtInRect(POINT p) const {
        // The half-open test gives a shared edge to one rectangle only: x = 40 lies outside 10..40
        // but inside 40..70.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    // Moves all four edges, so the width shrinks by twice dx. Nothing stops at zero: a width of 5
    // deflated by 3 becomes -1, which IsRectEmpty reports as empty.
    void DeflateRect(int dx, int dy) { left += dx, right -= dx, top += dy, bottom -= dy; }
    void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
    bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};

// ---- messages ----------------------------------------------------------------------------
// Only the messages that windows send or post to each other through SendMessage and
// PostMessage; input and painting arrive as the virtual handlers of CWnd.
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
// The button messages also travel as the lParam of a tray notification (see TrayIcon.h), so their
// values matter beyond direct sending.
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_USER = 0x0400;

// The program's own messages.
constexpr UINT WM_SLIDER_MOVING = WM_USER + 9425;
// Messages reaching the same window need distinct offsets, since its message map tells them apart
// by number. This one is 1024 + 9426 = 10450.
constexpr UINT WM_SLIDER_MOVED = WM_USER + 9426;
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 10;
constexpr UINT WM_PLAYLIST_PLAY = WM_USER + 11;
constexpr UINT WM_PLAYING_ITEM_MOVED = WM_USER + 14;

constexpr WPARAM HTCAPTION = 2;
constexpr WPARAM ICON_SMALL = 0, ICON_BIG = 1;

// Notification codes in HIWORD(wParam) of WM_COMMAND.
constexpr UINT BN_CLICKED = 0;
// Same value as BN_CLICKED, so the code cannot tell a label from a button; the control id in
// LOWORD(wParam) can.
constexpr UINT STN_CLICKED = 0;

// Mouse key state in the flags of the mouse handlers.
constexpr UINT MK_LBUTTON = 0x0001;
// Single bits that combine: left button with Shift is 0x0005. Test them with &, not ==.
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// ---- window and control styles (as the dialog templates carry them) ----------------------
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
// Two bits, one of them WS_BORDER. Compare the masked value with WS_CAPTION itself; a nonzero test
// would also accept a window that has just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Extended styles are kept in their own field (exStyle), so values may repeat plain ones:
// WS_EX_LAYERED equals WS_SYSMENU.
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;

constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;

// Button kinds are numbers, not flags: mask with BS_TYPEMASK, then compare. BS_OWNERDRAW (0xB)
// contains all the bits of BS_AUTOCHECKBOX (0x3), so a plain & would confuse them.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0x1F;

constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_NOTIFY = 0x100;

// The low style bits depend on the control's class: 0x80 here is also DS_MODALFRAME, and
// ES_READONLY equals LBS_EXTENDEDSEL. Check the class before reading them.
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_READONLY = 0x800;

constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x100;
constexpr DWORD LBS_EXTENDEDSEL = 0x800;

constexpr DWORD TBS_VERT = 0x2;
constexpr DWORD TBS_BOTH = 0x8;
constexpr DWORD TBS_NOTICKS = 0x10;

// ---- ShowWindow ----------------------------------------------------------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// ---- WM_SIZE kinds -------------------------------------------------------------------------
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;

// ---- WM_ACTIVATE states ------------------------------------------------------------------
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;

// ---- virtual keys --------------------------------------------------------------------------
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
// Key numbers, not characters: 0x25 is also the character '%'. An accelerator entry therefore
// needs FVIRTKEY to say which is meant.
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;

// ---- raster operations, background modes, DIBs ---------------------------------------------
constexpr DWORD SRCCOPY = 0x00CC0020;
// SRCPAINT is OR, SRCAND is AND, SRCINVERT is XOR. Masked drawing ANDs a mask first, then ORs the
// picture: under a white mask 0x55 & 0xFF | 0x00 stays 0x55, under a black one 0x55 & 0x00 | 0x3C
// becomes 0x3C.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr int COLORONCOLOR = 3;

// ---- DrawText ----------------------------------------------------------------------------
constexpr UINT DT_LEFT = 0x0;
// Zero like DT_LEFT, so neither can be found with &; they hold when the other alignment flags are
// absent.
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// ---- system colours (GetSysColor) ------------------------------------------------------------
constexpr int COLOR_WINDOW = 5;
// These are indices for GetSysColor, not colours: 8 used directly as a COLORREF would be a
// near-black red.
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNTEXT = 18;

// The classic desktop palette: the skin's captions and list defaults rely on these values.
COLORREF GetSysColor(int index);

// ---- owner drawing ----------------------------------------------------------------------------
constexpr UINT ODS_SELECTED = 0x1;
// State bits can occur together: selected with focus is 0x11.
constexpr UINT ODS_FOCUS = 0x10;
constexpr UINT ODA_DRAWENTIRE = 0x1;
// The ODT_ values are plain numbers naming the kind of control, to be compared with ==.
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_MENU = 1;
