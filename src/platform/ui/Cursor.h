// Mouse cursors and icons: the program's cursor and icon resources and the standard
// cursor shapes.
//
// Contract kept: a window shows the shape its OnSetCursor handler sets with SetCursor while
// the pointer moves over it; when the handler returns FALSE the window's default (arrow)
// shape comes back. Cursors loaded here live as long as the program and are never freed.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QCursor>
#include <QIcon>

class QWidget;

struct CursorData {
    QCursor cursor;
};
using HCURSOR = const CursorData*;

constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_HAND = 32649;
constexpr UINT IDC_SIZENS = 32645;

// Cursor resource `id` with its hot spot; null when there is none.
HCURSOR LoadCursorResource(UINT id);
// One of the standard shapes (IDC_ARROW, IDC_HAND, IDC_SIZENS); null for others.
HCURSOR LoadStandardCursor(UINT idc);
// Shows `cursor` over the window whose OnSetCursor is running (null: the arrow); returns
// the cursor set before.
HCURSOR SetCursor(HCURSOR cursor);

// The busy cursor over every window of the program while the object lives (they nest), for
// work that keeps the user waiting.
class CWaitCursor {
  public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

using HICON = const QIcon*;
// Icon resource `id` with all its sizes; null when there is none. Lives as long as the
// program.
HICON LoadIconResource(UINT id);

// Inside the layer: names the window whose OnSetCursor runs.
class CursorScope {
  public:
    explicit CursorScope(QWidget* w);
    ~CursorScope();

  private:
    QWidget* m_prev;
};
