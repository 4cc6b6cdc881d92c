// The shapes of the program's resources, addressed by number, and the look-ups the window
// layer uses to find them. The tables themselves live in res/ (library md_res), which
// defines the Find* functions below; this layer only reads them.
//
// Contract kept: every look-up returns null (or an empty string) for an id that does not
// exist, so a missing resource is a silent failure of the caller, never a crash.
#pragma once

#include "platform/ui/WinTypes.h"

#include <cstddef>

// One control of a dialog template. Positions and sizes are dialog units.
struct DialogItem {
    int id;             // -1 for labels that carry no id
    const char* cls;    // "static", "button", "edit", "listbox", "msctls_trackbar32"
    const char* text;   // UTF-8; empty when none
    UINT imageId;       // bitmap of an SS_BITMAP static, else 0
    short x, y, cx, cy; // dialog units
    DWORD style;
    DWORD exStyle;
};

struct DialogTemplate {
    UINT id;
    DWORD style;
    DWORD exStyle;
    const char* caption;  // UTF-8
    const char* fontFace; // dialog font (DS_SETFONT)
    int pointSize;
    int weight;
    bool italic;
    BYTE charset;
    short x, y, cx, cy; // dialog units
    const DialogItem* items;
    size_t itemCount;
};

// A menu item: a command (id != 0), a separator (text null), or a popup that owns the
// items that follow it up to its end marker. The table is flat: popups are written as
// {MenuPopup, text} ... {MenuEnd}.
enum MenuItemKind { MenuCommand, MenuSeparator, MenuPopup, MenuEnd };
struct MenuItemRes {
    MenuItemKind kind;
    const char* text; // UTF-8 with '&' before the mnemonic
    UINT id;
};
struct MenuRes {
    UINT id;
    const MenuItemRes* items;
    size_t itemCount;
};

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct AccelRes {
    BYTE flags;
    WORD key; // virtual key when FVIRTKEY
    WORD cmd;
};
struct AccelTableRes {
    UINT id;
    const AccelRes* entries;
    size_t count;
};

// RT_TOOLBAR data: version, button size, the commands in order (0 = separator).
struct ToolbarRes {
    UINT id;
    WORD version;
    WORD width;
    WORD height;
    const WORD* items;
    size_t count;
};

struct BitmapRes {
    UINT id;
    const char* file; // path inside the embedded resources, e.g. ":/bitmaps/129_main.bmp"
    int width;
    int height;
    int bitsPixel;
};

struct IconRes {
    UINT id;
    const char* const* files; // one image per size, largest first
    size_t count;
};

struct CursorRes {
    UINT id;
    const char* file; // 32 x 32 image with transparency
    int hotX;
    int hotY;
};

struct VersionString {
    const char* key;
    const char* value;
};
struct VersionRes {
    WORD fileVersion[4];
    WORD productVersion[4];
    WORD language;
    WORD codePage;
    const VersionString* strings;
    size_t count;
};

namespace res {
const DialogTemplate* FindDialog(UINT id);
const MenuRes* FindMenu(UINT id);
const AccelTableRes* FindAccelerators(UINT id);
const ToolbarRes* FindToolbar(UINT id);
const BitmapRes* FindBitmap(UINT id);
const IconRes* FindIcon(UINT id);
const CursorRes* FindCursor(UINT id);
const VersionRes& Version();
// Manifest 1 (UTF-8 XML).
const char* Manifest();
// Every bitmap entry, for tools and tests that walk all of them.
const BitmapRes* Bitmaps(size_t* count);
// Makes the embedded files (":/bitmaps/...") reachable; the Find* functions call it.
void EnsureEmbedded();
} // namespace res
