// The popup-menu kit: menus loaded from the program's menu resources and shown as popups.
//
// Contract kept:
// - CMenuKit::LoadMenu(id) loads menu resource `id`; GetSubMenu(0) is its one popup, whose
//   items are what is shown: texts, order, separators and commands exactly as the resource
//   says, '&' marking the mnemonic ("&&" a literal '&'). No item is checked or greyed when
//   loaded.
// - CheckMenuItem(id, MF_CHECKED | MF_UNCHECKED) marks an item by command id, anywhere in
//   the menu and its sub-menus; it returns the previous state (MF_CHECKED or MF_UNCHECKED)
//   or 0xFFFFFFFF when no item has that command.
// - TrackPopupMenu(flags, x, y, owner) shows the popup at screen point (x, y) (TPM_RIGHTALIGN,
//   TPM_CENTERALIGN, TPM_BOTTOMALIGN move it to the left of / above the point) and returns
//   when it closes. With TPM_RETURNCMD it returns the chosen command (0 for none) and tells
//   nobody; otherwise it returns TRUE when an item was chosen and posts WM_COMMAND (command,
//   lParam 0) to `owner` (nothing when the menu was dismissed). Keyboard: arrows move,
//   Enter chooses, Escape closes, the mnemonic letter chooses (cycling between items that
//   share it), Right/Left open and close sub-menus.
// - The look is the kit's own: dark, like the skin.
// - Item icons come from a toolbar resource (LoadToolbar): the toolbar's commands take the
//   pictures of its bitmap in order, with the icon background colour transparent.
// - The kit's two drawing-style selectors are process-wide values, as the original kit's
//   were; they are kept for the callers that set them and do not change our look.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QIcon>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CWnd;

constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_TOPALIGN = 0x0;
constexpr UINT TPM_LEFTBUTTON = 0x0;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_CENTERALIGN = 0x4;
constexpr UINT TPM_RIGHTALIGN = 0x8;
constexpr UINT TPM_VCENTERALIGN = 0x10;
constexpr UINT TPM_BOTTOMALIGN = 0x20;
constexpr UINT TPM_NONOTIFY = 0x80;
constexpr UINT TPM_RETURNCMD = 0x100;

// One popup menu: its items, each a command, a separator or a sub-menu.
class CMenu {
  public:
    struct Item {
        enum Kind { Command, Separator, Popup } kind = Command;
        std::string text; // with '&' mnemonics
        UINT id = 0;
        bool checked = false;
        bool grayed = false;
        QIcon icon;
        std::unique_ptr<CMenu> sub;
    };

    UINT CheckMenuItem(UINT id, UINT flags);
    // MF_CHECKED / MF_GRAYED bits of the item with command `id`, or 0xFFFFFFFF.
    UINT GetMenuState(UINT id, UINT flags) const;
    CMenu* GetSubMenu(int pos) const;
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The command of item `pos` (0 for separators, 0xFFFFFFFF for sub-menus).
    UINT GetMenuItemID(int pos) const;
    std::string GetMenuString(int pos) const;
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* ignored = nullptr);
    // The item whose mnemonic is `key` (case-insensitive), searching from after `from`;
    // -1 when none: the lookup the keyboard uses.
    int FindKeyboardShortcut(char32_t key, int from = -1) const;

    std::vector<Item>& Items() { return m_items; }
    const std::vector<Item>& Items() const { return m_items; }

  private:
    Item* FindCommand(UINT id);
    const Item* FindCommand(UINT id) const;
    std::vector<Item> m_items;
};

// The menu kit: a loaded menu resource with its popup(s).
class CMenuKit : public CMenu {
  public:
    CMenuKit() = default;
    ~CMenuKit() { DestroyMenu(); }
    BOOL LoadMenu(UINT id);
    BOOL DestroyMenu();
    bool IsLoaded() const { return m_loaded; }
    BOOL LoadToolbar(UINT toolbarId);
    void SetIconSize(int w, int h) { m_iconW = w, m_iconH = h; }
    void SetBitmapBackground(COLORREF c) { m_iconBack = c; }
    static void SetMenuDrawMode(int mode) { s_drawMode = mode; }
    static void SetSelectDisableMode(int mode) { s_selectDisableMode = mode; }
    static int GetMenuDrawMode() { return s_drawMode; }
    static int GetSelectDisableMode() { return s_selectDisableMode; }

  private:
    bool m_loaded = false;
    int m_iconW = 16, m_iconH = 15;
    COLORREF m_iconBack = RGB(192, 192, 192);
    static int s_drawMode;
    static int s_selectDisableMode;
};
