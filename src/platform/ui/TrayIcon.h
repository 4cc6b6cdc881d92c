// The notification-area (tray) icon: Shell_NotifyIcon over QSystemTrayIcon.
//
// Contract kept:
// - Shell_NotifyIcon(NIM_ADD, &nid) puts an icon for (nid.hWnd, nid.uID) in the desktop's
//   system tray with nid.hIcon (NIF_ICON) and the tip nid.szTip (NIF_TIP); NIM_MODIFY
//   changes the icon and tip of an icon added before; NIM_DELETE removes it. Each returns
//   FALSE for an icon that is (NIM_ADD) or is not (NIM_MODIFY, NIM_DELETE) there already,
//   or without a window.
// - With NIF_MESSAGE, mouse input on the icon reaches the window as a posted message
//   nid.uCallbackMessage with wParam = nid.uID and lParam = the mouse message: WM_LBUTTONDOWN
//   for a left press, WM_RBUTTONDOWN for a right press (or the tray's context-menu request),
//   WM_LBUTTONDBLCLK for a double click, WM_MBUTTONDOWN for a middle press.
// - Where no system tray runs, NIM_ADD still succeeds: the icon appears when a tray starts
//   (an X11 XEmbed tray or a StatusNotifierItem host, whichever the desktop has).
//   IsSystemTrayAvailable() says whether one runs now, so that a program can avoid hiding
//   itself where nothing could show it again.
// - An icon goes with its window's widget (it cannot outlive the window).
#pragma once

#include "platform/ui/Cursor.h"
#include "platform/ui/WinTypes.h"

#include <string>

class CWnd;

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;
constexpr UINT WM_MBUTTONDOWN = 0x0207;

struct NOTIFYICONDATA {
    CWnd* hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    std::string szTip; // UTF-8
};

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data);
bool IsSystemTrayAvailable();
