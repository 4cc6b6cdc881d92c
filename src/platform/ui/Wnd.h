// CWnd: a window of the program over a Qt widget.
//
// Contract kept:
// - A CWnd object and its Qt widget are separate, as a window object and its handle are:
//   Create (or a dialog's control binding) makes the widget, DestroyWindow removes it, and
//   the object survives its widget. GetSafeHwnd() is null while there is no widget.
// - Child windows (WS_CHILD) sit at pixel positions in their parent's client area;
//   top-level windows (WS_POPUP) are borderless unless WS_CAPTION is given and sit at
//   exact screen positions (on X11; the xcb platform).
// - Each window keeps one table of its own, its message map, from command id (WM_COMMAND)
//   and from message number to handler. SendMessage runs the handler before it returns;
//   PostMessage queues the message and it is handled later, in posting order, from the
//   event loop (a queued message for a window destroyed meanwhile is dropped).
//   PumpWaitingMessages() handles everything queued so far, for long operations that keep
//   the windows alive.
// - Input and painting arrive as the virtual On* handlers below; the base versions are
//   the "default handling" (they do nothing, except that an unhandled key goes on to the
//   parent window, and a double click not handled as such is a second button press).
// - Painting: each window keeps its own pixels (its surface). Invalidate/InvalidateRect
//   ask for OnPaint; a CPaintDC there draws on the surface, which is then shown. A new
//   child's surface starts as a copy of the parent's pixels under it, so a DC on a window
//   reads what the window currently shows.
// - Timers: SetTimer(id, ms) per window, delivered as OnTimer(id) (WM_TIMER). Intervals
//   below 15 ms become 15 ms, and consecutive ticks of one timer are never closer than the
//   interval. Setting an id again replaces its timer.
// - A window with WS_TABSTOP takes the keyboard focus when clicked and by Tab; others only
//   through SetFocus.
// - Mouse capture, focus, enable, show/hide, move/size, client and window rectangles,
//   client <-> screen coordinates, always on top (SetWindowPos with wndTopMost /
//   wndNoTopMost), window opacity (SetWindowAlpha), dragging a top-level window by its
//   background (WM_NCLBUTTONDOWN with HTCAPTION: through the window manager when there is
//   one, else by following the pointer until the button is released), and dropped files
//   (WM_DROPFILES with an HDROP; DragQueryFile reads the paths, in UTF-8).
#pragma once

#include "platform/ui/GdiObjects.h"
#include "platform/ui/WinTypes.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QIcon;
class CDC;
class WndWidget;
class MessageSink;

// The files of one drop, as WM_DROPFILES delivers them (wParam is an HDROP).
struct DropFiles {
    std::vector<std::string> paths; // UTF-8, full paths
};
using HDROP = const DropFiles*;
// i == 0xFFFFFFFF: the number of files. Otherwise stores path i (when `name` is not null)
// and returns its length in bytes; 0 when there is no such file.
UINT DragQueryFile(HDROP drop, UINT i, std::string* name);
// Every path of a drop, in the order dropped.
std::vector<std::string> DragQueryFiles(HDROP drop);

constexpr UINT SWP_NOSIZE = 0x1;
constexpr UINT SWP_NOMOVE = 0x2;
constexpr UINT SWP_NOZORDER = 0x4;
constexpr UINT SWP_NOREDRAW = 0x8;
constexpr UINT SWP_NOACTIVATE = 0x10;
constexpr UINT SWP_FRAMECHANGED = 0x20;
constexpr UINT SWP_SHOWWINDOW = 0x40;
constexpr UINT SWP_HIDEWINDOW = 0x80;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    class CWnd* hwndItem = nullptr;
    CDC* hDC = nullptr;
    RECT rcItem;
    uintptr_t itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

class CWnd {
  public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // ---- creation ------------------------------------------------------------------------
    // `className` is informational; WS_CHILD makes a child of `parent`, otherwise a top-level
    // window owned by `parent` (which may be null). `rect` is in the parent's client
    // coordinates (child) or screen coordinates (top-level). Calls OnCreate; -1 from it
    // destroys the window again and Create returns FALSE.
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();
    QWidget* GetSafeHwnd() const;
    // The window object of a widget (or of its nearest ancestor that has one).
    static CWnd* FromHandle(QWidget* w);
    // A control that answers this key itself, pressed without modifiers, while it has the
    // focus (a slider's arrows): the window's accelerators leave it to the control.
    virtual BOOL WantsKey(UINT /*vk*/) const { return FALSE; }

    // ---- relations and identity ----------------------------------------------------------
    CWnd* GetParent() const; // a child's parent, a top-level window's owner
    CWnd* GetTopLevelParent();
    CWnd* GetDlgItem(int id) const;
    UINT GetDlgCtrlID() const { return m_nID; }
    void SetDlgCtrlID(UINT id) { m_nID = id; }
    DWORD GetStyle() const;
    DWORD GetExStyle() const { return m_exStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    // The window's icon (big: task switcher, small: title bar); both show the same QIcon.
    void SetIcon(const QIcon* icon, BOOL big);
    CFont* GetFont() const;

    // ---- placement -----------------------------------------------------------------------
    // SW_HIDE, SW_SHOW, SW_MINIMIZE (iconified by the window manager; without one the
    // window stays as it is), SW_RESTORE.
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    // Brings the top-level window above the others and asks for the input focus (the
    // window manager may decline the focus to a background program).
    BOOL SetForegroundWindow();
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rc, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetClientRect(RECT* rc) const;
    void GetWindowRect(RECT* rc) const; // screen coordinates
    void ClientToScreen(POINT* p) const;
    void ClientToScreen(RECT* rc) const;
    void ScreenToClient(POINT* p) const;
    void ScreenToClient(RECT* rc) const;
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const;
    bool IsTopMost() const;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // ---- painting ------------------------------------------------------------------------
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rc, BOOL erase = TRUE);
    void UpdateWindow();
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    // The window's pixels (created on first use); null without a widget. They are device
    // pixels: GetDeviceRatio() of them, squared, for each pixel the window draws at.
    QImage* Surface();
    // Device pixels per logical pixel of the window's surface: its screen's ratio as a
    // whole number (SurfaceRatio). Everything else about the window stays logical.
    int GetDeviceRatio() const;
    // Called by DCs outside the paint handler: shows the rectangle they drew.
    void SurfaceDrawn(const QRect& rect);
    // Puts the parent's current pixels under the window back into its surface (for
    // windows that draw over what is behind them).
    void RefreshFromParent();

    // ---- input ---------------------------------------------------------------------------
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    // Asks for one OnMouseLeave when the pointer leaves this window.
    void TrackMouseLeave();
    static CWnd* WindowFromPoint(POINT screen);
    void DragAcceptFiles(BOOL accept = TRUE);

    // ---- timers and messages -------------------------------------------------------------
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // The message map. Handlers are member functions of the window's own class.
    template <class T> void MapCommand(UINT id, void (T::*fn)()) {
        m_commandMap[id] = [this, fn] { (static_cast<T*>(this)->*fn)(); };
    }
    template <class T> void MapMessage(UINT msg, LRESULT (T::*fn)(WPARAM, LPARAM)) {
        m_messageMap[msg] = [this, fn](WPARAM w, LPARAM l) {
            return (static_cast<T*>(this)->*fn)(w, l);
        };
    }
    bool HasCommandHandler(UINT id) const { return m_commandMap.count(id) != 0; }

    // Opacity 0..255 of the last SetWindowAlpha (255 when never set).
    int GetAlpha() const { return m_alpha; }

  protected:
    // Makes the widget for this window; the default is the layer's own painted widget.
    virtual QWidget* CreateWidget(QWidget* parent);
    // Runs when a dialog binds this object to one of its template's controls, after the
    // widget exists and before the control is shown.
    virtual void PreSubclassWindow() {}
    // Runs after ModifyStyle changed the style.
    virtual void StyleChanged() {}
    // Runs last in DestroyWindow (not when the object itself is being destroyed); a window
    // that deletes itself with its window does it here.
    virtual void PostNcDestroy() {}

    // Handlers; the base versions are the default handling.
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnPaint() {}
    virtual BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    virtual void OnLButtonDown(UINT flags, CPoint p);
    virtual void OnLButtonUp(UINT flags, CPoint p);
    virtual void OnLButtonDblClk(UINT flags, CPoint p);
    virtual void OnRButtonDown(UINT flags, CPoint p);
    virtual void OnRButtonUp(UINT flags, CPoint p);
    virtual void OnMouseMove(UINT flags, CPoint p);
    virtual void OnMouseLeave() {}
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screen);
    virtual BOOL OnSetCursor() { return FALSE; }
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT vk, UINT repeat, UINT flags);
    virtual void OnSetFocus(CWnd*) {}
    virtual void OnKillFocus(CWnd*) {}
    virtual void OnEnable(BOOL) {}
    // WM_ACTIVATE: the top-level window became active (WA_ACTIVE) or inactive (WA_INACTIVE);
    // heard by the window and each of its visible child windows.
    virtual void OnActivate(UINT, CWnd*, BOOL) {}
    // WM_SIZE: also when a top-level window is minimised (SIZE_MINIMIZED) or restored
    // from that (SIZE_RESTORED).
    virtual void OnSize(UINT, int, int) {}
    virtual void OnMove(int, int) {}
    // The window became visible or hidden (also when its top-level window did).
    virtual void OnShowWindow(BOOL, UINT) {}
    virtual void OnTimer(UINT_PTR) {}
    virtual void OnDropFiles(HDROP) {}
    virtual void OnClose();
    // WM_COMMAND: runs the mapped command handler; FALSE when there is none.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    // Attaches a widget made elsewhere (a dialog's template controls).
    void AttachWidget(QWidget* w, bool owned);
    QWidget* CreateWindowWidget(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent);

    UINT m_nID = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    std::string m_text;

  private:
    friend class WndWidget;
    friend class MessageSink;
    friend class CDialog;
    friend void SetWindowAlpha(CWnd* wnd, int alpha);

    void DispatchPaint();
    void CopyUnder(QImage& into) const;
    void BeginMoveDrag();
    void DeliverTimer(int qtTimerId);
    void DetachWidget();

    QPointer<QWidget> m_hWnd;
    QMetaObject::Connection m_destroyedConn;
    bool m_ownsWidget = false;
    WndWidget* m_own = nullptr; // m_hWnd when it is the layer's own widget
    std::unique_ptr<MessageSink> m_sink;
    CWnd* m_pOwner = nullptr;
    CFont* m_pFont = nullptr;
    QImage m_surface;
    bool m_needPaint = true;
    bool m_keyUnhandled = false;
    bool m_mouseUnhandled = false;
    bool m_trackLeave = false;
    bool m_destroying = false;
    int m_alpha = 255;
    struct Timer {
        int qtId;
        UINT interval;
        QElapsedTimer since; // since the last tick (or the SetTimer)
    };
    std::map<UINT_PTR, Timer> m_timers;
    std::map<UINT, std::function<void()>> m_commandMap;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> m_messageMap;
};

// The surface ratio for the ratio Qt reports: 1, 2 or 3, a fractional ratio rounded up
// (Qt scales the picture down to the screen).
constexpr int kMaxSurfaceRatio = 3;
int SurfaceRatio(double qtRatio);

// Makes `wnd` a layered window with opacity alpha (0 transparent .. 255 opaque). Without a
// compositor the window stays opaque.
void SetWindowAlpha(CWnd* wnd, int alpha);

// Call before the application object exists; each choice is left to the user where the
// environment makes it already:
// - the xcb platform: top-level windows are placed exactly only on X11 (XWayland under
//   Wayland);
// - pictures go to the X server through the window layer's own uploads of the pixels that
//   changed, not Qt's shared memory, whose every upload the server answers with an event
//   that wakes the program twice (the spectrum view redraws 66 times a second);
// - Qt's own event loop instead of GLib's: nothing here waits on GLib's main context (the
//   media framework's messages come through a synchronous handler), and each wake-up of the
//   window thread costs less.
void SetQtStartOptions();
// Call once the application object exists: the environment is the user's again, so that
// the programs the player opens (a link's browser) start as they would without it.
void ForgetQtStartOptions();

// Handles every message queued so far (posted messages, input, paints), then returns.
void PumpWaitingMessages();
// Ends the running modal loops with `code` (the quit message).
void PostQuitMessage(int code);
bool QuitRequested();
// Forgets an earlier quit message, so that modal loops run again (for tests that build
// windows one after another in one process).
void ClearQuitRequest();

// Key state: negative while the key is down (VK_SHIFT, VK_CONTROL, VK_LBUTTON, VK_RBUTTON).
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
short GetKeyState(UINT vk);
// Ends the mouse capture of whichever window holds it.
BOOL ReleaseCapture();
BOOL GetCursorPos(POINT* p);
// The pointer's screen position packed as x in the low and y in the high 16 bits (signed).
DWORD GetMessagePos();
