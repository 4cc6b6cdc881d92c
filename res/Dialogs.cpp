// Dialog templates, in dialog units. Control order is template order: tab and stacking
// order.
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Resources.h"
#include "res/ResourceIds.h"

#include <iterator>

namespace {

// Holds the layout of six dialogs as constant data and looks one up by its id. Style constants
// come first, then an array of controls for each dialog that has any, then a table whose rows tie
// an id, window style, caption, font and size to such an array and its length. FindDialog hands
// out a pointer into that table, so callers read the rows in place and have nothing to free. No
// window is created here.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// BS_PUSHBUTTON is 0 in Win32, so it names the kind without adding a bit. WS_TABSTOP is left out:
// buttons with plain kPush, such as those of the main window, are not reached with Tab.
constexpr DWORD kPush = kChild | BS_PUSHBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT;
// ES_AUTOHSCROLL scrolls the text sideways while typing; without it a single-line edit takes no
// more characters once its width is full.
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Keeps WS_TABSTOP from kEdit, so a read-only box still takes the focus and its text can be
// selected and copied.
constexpr DWORD kEditRO = kEdit | ES_READONLY;
constexpr DWORD kTabPush = kPush | WS_TABSTOP;
// 0x50000000 is WS_CHILD | WS_VISIBLE and 0x00010000 is WS_TABSTOP; the low byte 0x1A is 0x10 (no
// ticks) + 0x08 (TBS_BOTH) + 0x02 (vertical).
constexpr DWORD kTrackbar = 0x5001001A; // child, visible, tab stop, vertical, no ticks

// 102: the main window.
const DialogItem kPlayer[] = {
    {IDC_DISPLAY, "static", "", 0, 20, 36, 234, 61, kChild | WS_GROUP | SS_LEFT, 0},
    {IDC_CLOSE, "button", "", 0, 227, 2, 24, 12, kPush, 0},
    {IDC_BOX, "button", "", 0, 199, 2, 24, 12, kPush, 0},
    {IDC_MIN, "button", "MIN", 0, 169, 2, 24, 12, kPush, 0},
    {IDC_MENU, "button", "MENU", 0, 0, 1, 24, 13, kPush, 0},
    {IDC_NEXT, "button", "NEXT", 0, 159, 137, 20, 14, kPush, 0},
    {IDC_PREV, "button", "PREV", 0, 83, 137, 20, 14, kPush, 0},
    {IDC_PLAY, "button", "PLAY", 0, 107, 137, 20, 14, kPush, 0},
    {IDC_STOP, "button", "STOP", 0, 133, 137, 20, 14, kPush, 0},
    {IDC_EQ, "button", "EQ", 0, 17, 155, 21, 12, WS_CHILD | BS_PUSHBUTTON, 0},
    {IDC_SEEK, "static", "", IDB_SEEK, 20, 119, 180, 5, kChild | SS_BITMAP | SS_NOTIFY, 0},
    {IDC_VOLUME, "static", "", IDB_VOLUME, 219, 115, 45, 9,
     kChild | WS_GROUP | SS_BITMAP | SS_NOTIFY, 0},
    {static_cast<int>(ID_SHOW_PLAYLIST), "button", "LIST", 0, 231, 153, 25, 11, kPush, 0},
};

// 194: the playlist window.
const DialogItem kPlaylist[] = {
    {IDC_PLAYLIST_BOX, "listbox", "", 0, 29, 33, 171, 145, 0x50210911, 0},
    {IDC_CLOSE, "button", "", 0, 215, 8, 24, 12, kPush, 0},
    {IDC_BOX, "button", "", 0, 187, 8, 24, 12, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {IDC_MIN, "button", "MIN", 0, 157, 8, 24, 12, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {IDC_ADD, "button", "+", 0, 75, 220, 30, 16, kPush, 0},
    {IDC_DEL, "button", "-", 0, 116, 220, 30, 16, kPush, 0},
    {IDC_LIST_MENU, "button", "List", 0, 164, 221, 30, 16, kPush, 0},
};

// 160: file information.
const DialogItem kFileInfo[] = {
    {IDC_FILE_PATH, "edit", "", 0, 47, 6, 231, 12, kEditRO, 0},
    {IDC_TITLE, "edit", "", 0, 42, 27, 109, 12, kEdit, 0},
    {IDC_ARTIST, "edit", "", 0, 42, 49, 109, 12, kEdit, 0},
    {IDC_YEAR, "edit", "", 0, 42, 93, 109, 12, kEdit, 0},
    {IDC_ALBUM, "edit", "", 0, 42, 71, 109, 12, kEdit, 0},
    {IDC_COMMENT, "edit", "", 0, 42, 115, 109, 32, kEdit, 0},
    {1, "button", "保存", 0, 72, 161, 42, 14, kTabPush, 0},
    {2, "button", "取消", 0, 124, 161, 42, 14, kTabPush, 0},
    {IDC_DELETE_TAG, "button", "删除信息", 0, 176, 161, 42, 14, kTabPush, 0},
    {-1, "static", "文件地址：", 0, 6, 10, 39, 8, kLabel, 0},
    {-1, "static", "标  题：", 0, 9, 31, 30, 8, kLabel, 0},
    {-1, "static", "艺术家：", 0, 9, 52, 30, 8, kLabel, 0},
    {-1, "static", "年  代：", 0, 9, 94, 30, 8, kLabel, 0},
    {-1, "static", "专  辑：", 0, 9, 73, 30, 8, kLabel, 0},
    {-1, "static", "备  注：", 0, 9, 115, 30, 8, kLabel, 0},
    {IDC_ENCODING, "edit", "", 0, 211, 27, 69, 12, kEditRO, 0},
    {IDC_CHANNELS, "edit", "", 0, 211, 49, 69, 12, kEditRO, 0},
    {IDC_BITRATE, "edit", "", 0, 211, 93, 69, 12, kEditRO, 0},
    {IDC_FREQUENCY, "edit", "", 0, 211, 71, 69, 12, kEditRO, 0},
    {IDC_LENGTH, "edit", "", 0, 211, 115, 69, 12, kEditRO, 0},
    {-1, "static", "编  码：", 0, 176, 29, 30, 8, kLabel, 0},
    {-1, "static", "声  道：", 0, 176, 51, 30, 8, kLabel, 0},
    {-1, "static", "比特率：", 0, 176, 95, 30, 8, kLabel, 0},
    {-1, "static", "频  率：", 0, 176, 73, 30, 8, kLabel, 0},
    {-1, "static", "长  度：", 0, 176, 117, 30, 8, kLabel, 0},
};

// 163: the equaliser (never created).
const DialogItem kEq[] = {
    {1, "button", "OK", 0, 59, 142, 37, 12, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {2, "button", "Cancel", 0, 115, 142, 37, 12, kTabPush, 0},
    {1024, "msctls_trackbar32", "Slider1", 0, 8, 18, 13, 106, kTrackbar, 0},
    {1025, "msctls_trackbar32", "Slider1", 0, 30, 18, 13, 106, kTrackbar, 0},
    {1026, "msctls_trackbar32", "Slider1", 0, 74, 18, 13, 106, kTrackbar, 0},
    {1027, "msctls_trackbar32", "Slider1", 0, 52, 18, 13, 106, kTrackbar, 0},
    {1028, "msctls_trackbar32", "Slider1", 0, 118, 18, 13, 106, kTrackbar, 0},
    {1029, "msctls_trackbar32", "Slider1", 0, 96, 18, 13, 106, kTrackbar, 0},
    {1030, "msctls_trackbar32", "Slider1", 0, 140, 18, 13, 106, kTrackbar, 0},
    {1031, "msctls_trackbar32", "Slider1", 0, 162, 18, 13, 106, kTrackbar, 0},
    {IDC_EQ_ON, "button", "EQ ON/OFF", 0, 7, 5, 56, 13, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {IDC_EQ_RESET, "button", "Rest", 0, 62, 4, 28, 12, kTabPush, 0},
    {-1, "static", "+12dB", 0, 182, 21, 24, 8, kLabel, 0},
    {-1, "static", "-12dB", 0, 182, 116, 24, 8, kLabel, 0},
    {-1, "static", "0dB", 0, 182, 67, 15, 8, kLabel, 0},
    {-1, "static", "100Hz", 0, 5, 124, 20, 8, kLabel, 0},
    {-1, "static", "500Hz", 0, 51, 124, 20, 8, kLabel, 0},
    {-1, "static", "250Hz", 0, 29, 124, 20, 8, kLabel, 0},
    {-1, "static", "1kHz", 0, 74, 124, 20, 8, kLabel, 0},
    {-1, "static", "2kHz", 0, 96, 124, 20, 8, kLabel, 0},
    {-1, "static", "8kHz", 0, 140, 124, 20, 8, kLabel, 0},
    {-1, "static", "4kHz", 0, 118, 124, 20, 8, kLabel, 0},
    {-1, "static", "16kHz", 0, 161, 124, 20, 8, kLabel, 0},
};

// 180: about.
const DialogItem kAbout[] = {
    {IDC_EMAIL, "static", "e-mail:mdk@example.com", 0, 28, 58, 107, 8, kLabel, 0},
    {-1, "static", "Melodeck 0.91 Demo", 0, 55, 15, 84, 9, kLabel, 0},
    {-1, "static", "(C) 2009 Melodeck", 0, 32, 72, 102, 8, kLabel, 0},
    {-1, "static", "2009.5.7", 0, 64, 28, 46, 8, kLabel, 0},
    {-1, "static", "", IDB_EMBLEM, 20, 10, 27, 30, kChild | SS_BITMAP, 0x30},
};

// The sum of 0x80000000, 0x00C00000, 0x00080000, 0x80 and 0x40, in the order named. WS_VISIBLE
// (0x10000000) is not among them.
constexpr DWORD kModal = 0x80C800C0; // popup, caption, system menu, modal frame, set font

// Dialog units scale with the row's font, so changing a face or point size resizes the window and
// its controls together: with characters averaging 6 pixels wide and 12 high, a 20 x 14 button
// becomes 30 x 21 pixels. Of the two styles written as numbers, 0x90000040 has WS_VISIBLE and
// 0x80000040 does not, so the playlist window starts hidden. std::size keeps each count in step
// with its array; IDD_EMPTY has no array, hence nullptr and 0.
const DialogTemplate kTemplates[] = {
    {IDD_PLAYER, 0x90000040, WS_EX_APPWINDOW, "", "宋体", 9, 0, false, DEFAULT_CHARSET, 0, 0, 287,
     173, kPlayer, std::size(kPlayer)},
    {IDD_FILEINFO, kModal, 0, "文件信息", "宋体", 10, 0, false, DEFAULT_CHARSET, 0, 0, 291, 175,
     kFileInfo, std::size(kFileInfo)},
    {IDD_EQ, kModal, 0, "EQ", "宋体", 10, 0, false, DEFAULT_CHARSET, 0, 0, 209, 154, kEq,
     std::size(kEq)},
    {IDD_ABOUT, kModal, 0, "关于", "宋体", 10, 0, false, DEFAULT_CHARSET, 0, 0, 155, 90, kAbout,
     std::size(kAbout)},
    {IDD_EMPTY, WS_POPUP | DS_SETFONT, 0, "", "System", 10, 0, false, DEFAULT_CHARSET, 0, 0, 154,
     18, nullptr, 0},
    {IDD_PLAYLIST, 0x80000040, 0, "", "宋体", 9, 0, false, DEFAULT_CHARSET, 0, 0, 251, 244,
     kPlaylist, std::size(kPlaylist)},
};

} // namespace

namespace res {
// Scans the rows in order and returns the first match, so ids must be unique: a second row with
// the same id would never be found. The pointer stays valid for the whole run, as the table is
// static.
const DialogTemplate* FindDialog(UINT id) {
    // The reference matters: the address returned must be that of the table's row, not of a loop
    // copy that dies on return.
    for (const auto& t : kTemplates)
        if (t.id == id)
            return &t;
    // An id with no row gives null, which callers have to check for.
    return nullptr;
}
} // namespace res
