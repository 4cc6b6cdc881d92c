// Menus, accelerator tables and the toolbar. Each menu holds one popup whose own text is
// never shown; its items are what the menu kit displays.
#include "platform/ui/Resources.h"
#include "res/ResourceIds.h"

#include <iterator>

namespace {

// Opens a level in a flat table: the entries after it belong to it until the matching End(), so
// nesting comes from order alone. A popup sends no command, hence id 0.
constexpr MenuItemRes Popup(const char* text) {
    return {MenuPopup, text, 0};
}
constexpr MenuItemRes Item(const char* text, UINT id) {
    return {MenuCommand, text, id};
}
constexpr MenuItemRes Separator() {
    return {MenuSeparator, nullptr, 0};
}
// Closes the innermost open Popup. Each Popup needs exactly one; a missing or extra End() would
// put the entries after it on another level.
constexpr MenuItemRes End() {
    return {MenuEnd, nullptr, 0};
}

// The last Separator and the exit item follow the third submenu's End(), so they sit on the same
// level as the About item, not inside a submenu.
const MenuItemRes kMain[] = {
    Popup("Main"),
    Item("关于(&A)", ID_ABOUT),
    Popup("播放控制(&C)"),
    Item("播放 (&P)", IDC_PLAY),
    Item("停止(&S)", IDC_STOP),
    Item("上一首(&N)", IDC_PREV),
    Item("下一首(&P)", IDC_NEXT),
    End(),
    Popup("播放模式(&M)"),
    Item("单曲循环&S()", ID_MODE_REPEAT_ONE),
    Item("顺序(&N)", ID_MODE_SEQUENTIAL),
    Item("随机(&R)", ID_MODE_RANDOM),
    End(),
    Popup("查看(&V)"),
    Item("EQ调节(&E)", IDC_EQ),
    Item("播放列表(&L)", ID_SHOW_PLAYLIST),
    Separator(),
    Item("总是在最前面(&T)", ID_TOPMOST),
    End(),
    Separator(),
    Item("退出(&E)", IDC_CLOSE),
    End(),
};

const MenuItemRes kPlaylist[] = {
    Popup(" "),
    Popup("添加(&A)"),
    Item("添加文件(&F)", ID_ADD_FILES),
    Item("添加文件夹(&P)", ID_ADD_FOLDER),
    End(),
    Popup("删除(&D)"),
    Item("删除所选歌曲(&S)", ID_DELETE_SELECTED),
    Item("删除所有歌曲(&A)", ID_DELETE_ALL),
    End(),
    Popup("列表(&L)"),
    Item("打开M3U列表(&O)", ID_OPEN_M3U),
    Item("保存M3U列表(&S)", ID_SAVE_M3U),
    End(),
    Item("文件信息(&I)", ID_FILE_INFO),
    End(),
};

const MenuItemRes kAdd[] = {
    Popup("ADD"),
    Item("添加文件(&F)", ID_ADD_FILES),
    Item("添加目录(&P)", ID_ADD_FOLDER),
    End(),
};

const MenuItemRes kDel[] = {
    Popup("DEL"),
    Item("删除所选歌曲(&S)", ID_DELETE_SELECTED),
    Item("删除全部歌曲(&A)", ID_DELETE_ALL),
    End(),
};

// Saving has its own id here, where kPlaylist uses ID_SAVE_M3U; opening shares ID_OPEN_M3U.
const MenuItemRes kList[] = {
    Popup("LIST"),
    Item("打开M3U列表(&O)", ID_OPEN_M3U),
    Item("保存M3U列表(&S)", ID_SAVE_M3U_LIST),
    End(),
};

// The sizes count every entry, Popup and End included: kAdd gives 4 for its two commands. FindMenu
// sees only menus that have a row here.
const MenuRes kMenus[] = {
    {IDR_MENU_MAIN, kMain, std::size(kMain)}, {IDR_MENU_PLAYLIST, kPlaylist, std::size(kPlaylist)},
    {IDR_MENU_ADD, kAdd, std::size(kAdd)},    {IDR_MENU_DEL, kDel, std::size(kDel)},
    {IDR_MENU_LIST, kList, std::size(kList)},
};

// Left and Right have two rows each, told apart by FCONTROL: Ctrl+Left gives IDC_PREV, Left alone
// ID_SEEK_BACK. With FVIRTKEY the codes are virtual keys, so 0x53 is the S key, not a character.
const AccelRes kAccelMain[] = {
    {FVIRTKEY | FCONTROL | FNOINVERT, 0x53, IDC_STOP},
    {FVIRTKEY | FCONTROL | FNOINVERT, VK_LEFT, IDC_PREV},
    {FVIRTKEY | FNOINVERT, VK_RETURN, IDC_PLAY},
    {FVIRTKEY | FCONTROL | FNOINVERT, VK_RIGHT, IDC_NEXT},
    // Pause and seeking. They take the keys before the focused control, as the four above
    // do; the volume slider keeps Up, Down, Page Up, Page Down and End.
    {FVIRTKEY | FNOINVERT, 0x20, ID_PLAY_PAUSE},
    {FVIRTKEY | FNOINVERT, VK_RIGHT, ID_SEEK_FORWARD},
    {FVIRTKEY | FNOINVERT, VK_LEFT, ID_SEEK_BACK},
    {FVIRTKEY | FNOINVERT, VK_HOME, ID_SEEK_START},
};
const AccelRes kAccelPlaylist[] = {
    {FVIRTKEY | FNOINVERT, VK_RETURN, ID_PLAY_SELECTED},
};
const AccelTableRes kAccels[] = {
    {IDR_ACCEL_MAIN, kAccelMain, std::size(kAccelMain)},
    {IDR_ACCEL_PLAYLIST, kAccelPlaylist, std::size(kAccelPlaylist)},
};

const WORD kToolbarItems[] = {ID_TOOLBAR_ITEM};
const ToolbarRes kToolbar = {IDR_TOOLBAR, 1, 16, 15, kToolbarItems, std::size(kToolbarItems)};

} // namespace

namespace res {
// The result points into a static table: it stays valid for the whole run and must not be freed.
// An id without a row gives null.
const MenuRes* FindMenu(UINT id) {
    for (const auto& m : kMenus)
        if (m.id == id)
            return &m;
    return nullptr;
}

const AccelTableRes* FindAccelerators(UINT id) {
    for (const auto& a : kAccels)
        if (a.id == id)
            return &a;
    return nullptr;
}

const ToolbarRes* FindToolbar(UINT id) {
    return id == kToolbar.id ? &kToolbar : nullptr;
}
} // namespace res
