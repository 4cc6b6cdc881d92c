// The window layer of Melodeck: what the program's windows stand on.
//
// Our windows are written the way their design describes them: dialog classes made from
// numbered templates, controls bound by id, a message map per window, timers with ids,
// device contexts with BitBlt and DrawText, popup menus loaded from menu resources. This
// layer provides exactly those pieces, with their familiar names, over Qt 6 Widgets. It is
// not an emulation of anything larger: only what the windows call on is here.
//
// Start here
//   #include "platform/ui/Platform.h"
//   A QApplication must exist (the program makes one at start, on the xcb platform so that
//   top-level positions are exact; tests use QT_QPA_PLATFORM=offscreen, or Xvfb). All of
//   the layer runs on the Qt GUI thread only: other threads never call into it.
//
// Files
//   WinTypes.h   RECT/CRect, POINT/CPoint, COLORREF and RGB(), WPARAM/LPARAM, the message
//                numbers (WM_COMMAND, WM_TIMER, WM_USER, the program's own WM_SLIDER_MOVING
//                = WM_USER+9425, WM_SLIDER_MOVED, WM_TRAY_NOTIFY = WM_USER+10,
//                WM_PLAYLIST_PLAY = WM_USER+11, WM_PLAYING_ITEM_MOVED = WM_USER+14),
//                styles, virtual keys, raster operations, DT_ flags, GetSysColor.
//   GdiObjects.h CBitmap / HBITMAP (colour or monochrome; LoadBitmapResource(id)), CFont and
//                LOGFONT (with the face substitutions "宋体" -> UMing, "Impact" -> Bebas
//                Neue), CPen.
//   Dc.h         CDC: BitBlt (SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, with the colour <->
//                monochrome rules that transparency masks rely on), memory DCs
//                (CreateCompatibleDC + SelectObject), CreateCompatibleBitmap,
//                StretchDIBits of a 24-bit DIB, FillSolidRect, DrawFocusRect, Get/SetPixel,
//                MoveTo/LineTo, text and background colours and mode, DrawText with DT_
//                flags. CPaintDC for OnPaint, CClientDC (or GetDC/ReleaseDC) elsewhere.
//                Coordinates are logical; windows and their compatible bitmaps hold
//                device pixels (1, 2 or 3 per logical pixel): pictures are scaled by
//                nearest neighbour, text is drawn at the device resolution.
//   Wnd.h        CWnd: create, destroy, show, move, rectangles, coordinates, focus, capture,
//                timers (SetTimer/KillTimer, 15 ms minimum), SendMessage/PostMessage, the
//                message map (MapCommand / MapMessage), the On* handlers that input and
//                painting arrive as, SetWindowAlpha, always on top, dragging by the
//                background (post WM_NCLBUTTONDOWN with HTCAPTION), dropped files
//                (WM_DROPFILES + DragQueryFile), PumpWaitingMessages, PostQuitMessage.
//                Its code is split by concern: Wnd.cpp (lifetime and identity),
//                WndPlacement.cpp (geometry, stacking, opacity), WndSurface.cpp (the pixel
//                surface at the screen's device pixel ratio, painting), WndMessages.cpp
//                (timers, message map, posted messages, quit), WndInput.cpp (focus,
//                capture, default input handlers, drops, key and pointer state).
//   Controls.h   CStatic, CButton (owner-drawn through DrawItem with BS_OWNERDRAW), CEdit
//                (with an input filter that refuses edits, e.g. a byte limit).
//   ScrollBar.h  CScrollBar, the desktop's own scroll bar control (WM_VSCROLL to the parent).
//   Dialog.h     CDialog: Create (modeless) / DoModal from a template id, OnInitDialog,
//                DoDataExchange with DDX_Control / DDX_Text, OnOK / OnCancel, dialog units.
//   Menu.h       CMenuKit (the popup-menu kit): LoadMenu(id), GetSubMenu(0), CheckMenuItem
//                by command, TrackPopupMenu returning the command or sending it.
//   Accel.h      accelerator tables (LoadAccelerators, TranslateAccelerator).
//   Cursor.h     cursor resources and standard shapes, SetCursor inside OnSetCursor, the
//                busy cursor (CWaitCursor); icon resources (LoadIconResource, CWnd::SetIcon).
//   Tooltip.h    CToolTipCtrl.
//   MessageBox.h AfxMessageBox with an OK button.
//   FileDialog.h CFileDialog (open one or many files, save) and BrowseForFolder, modal, made
//                of Qt's own widgets so that tests can answer them.
//   Resources.h  the shapes of the resource tables and their look-ups (res/ holds them;
//                res/ResourceIds.h names every id and command).
//
// A window in four steps
//   class CDemoDlg : public CDialog {
//     public:
//       CDemoDlg() : CDialog(IDD_PLAYLIST) {
//           MapCommand(IDC_CLOSE, &CDemoDlg::OnClose);          // the message map
//           MapMessage(WM_SLIDER_MOVING, &CDemoDlg::OnSliderMoving);
//       }
//     protected:
//       void DoDataExchange() override { DDX_Control(IDC_ADD, m_btnAdd); } // bind by id
//       BOOL OnInitDialog() override {
//           CDialog::OnInitDialog();                             // binds the controls
//           m_btnAdd.MoveWindow(10, 343, 28, 17);
//           SetTimer(1, 20);                                     // OnTimer(1) every 20 ms
//           return TRUE;
//       }
//       void OnPaint() override {
//           CPaintDC dc(this);
//           CBitmap bmp;
//           bmp.LoadBitmap(IDB_PLAYLIST);
//           CDC mem;
//           mem.CreateCompatibleDC(&dc);
//           CBitmap* old = mem.SelectObject(&bmp);
//           dc.BitBlt(0, 0, 362, 362, &mem, 0, 0, SRCCOPY);
//           mem.SelectObject(old);
//       }
//       void OnClose() { ... }
//       LRESULT OnSliderMoving(WPARAM id, LPARAM pos) { ...; return 0; }
//       CButton m_btnAdd;
//   };
//   CDemoDlg dlg; dlg.Create(IDD_PLAYLIST, &mainWindow);  // or dlg.DoModal()
//
// Lifetime: a window object and its widget are separate. Destroying a parent's window
// takes its children's widgets along (their objects stay, GetSafeHwnd() becomes null); a
// window may destroy itself, even delete its object, inside its own handlers (the widgets
// go once the current event is over).
//
// Painting model: every window keeps its own pixels. Invalidate() asks for OnPaint, which
// draws on them through a CPaintDC; a CClientDC draws on them at any time and the result
// is shown at once (on X11, between events, put straight onto the window: X11Blit.h). A
// child's pixels start as a copy of its parent's pixels under it, so a
// control can read "what is behind it" from its parent with a CClientDC of the parent.
#pragma once

#include "platform/ui/Accel.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Tooltip.h"
#include "platform/ui/WinTypes.h"
#include "platform/ui/Wnd.h"
