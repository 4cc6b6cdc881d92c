// The common file dialogs and the folder picker.
//
// Contract kept:
// - They open centred over the window they belong to (the parent's window, else the active
//   one) and stay above it, also when a window of the program is always on top.
// - They are modal over the program's windows and made of Qt's own widgets (never the
//   desktop's native dialog), so they look the same everywhere and can be driven through
//   their widget tree: a file dialog is a QFileDialog named "CFileDialog", the folder
//   picker one named "BrowseForFolder".
// - CFileDialog(open, defaultExt, fileName, flags, filter, parent): an open dialog (open
//   TRUE) or a save dialog. `filter` has the classic form "text|patterns|text|patterns||":
//   pairs of a text and patterns separated by ';' (empty patterns are ignored); the texts
//   are shown as written, the first filter is chosen, and the patterns match names in any
//   case. `fileName` is the name proposed (may be null). The default extension (without
//   its dot, may be null) is added, lower-cased, to a name typed without an extension.
// - Flags: OFN_ALLOWMULTISELECT lets several files be chosen; OFN_FILEMUSTEXIST accepts
//   only existing files; OFN_OVERWRITEPROMPT (save) asks before an existing file is
//   replaced. The other OFN_ flags are accepted and change nothing.
// - SetTitle(text) sets the title ("打开" or "另存为" without one).
// - DoModal returns IDOK when the user confirmed, IDCANCEL otherwise. GetPathName() is the
//   first chosen file, GetPathNames() all of them in the order the dialog gives them;
//   both are full paths (UTF-8).
// - BrowseForFolder(owner, title) picks an existing folder and returns its full path, or
//   "" when the user cancelled.
#pragma once

#include "platform/ui/WinTypes.h"

#include <string>
#include <vector>

class CWnd;

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_EXPLORER = 0x00080000;

class CFileDialog {
  public:
    CFileDialog(BOOL open, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr, DWORD flags = 0,
                LPCSTR filter = nullptr, CWnd* parent = nullptr);
    void SetTitle(const std::string& title) { m_title = title; }
    int DoModal();
    std::string GetPathName() const { return m_paths.empty() ? std::string() : m_paths.front(); }
    const std::vector<std::string>& GetPathNames() const { return m_paths; }

  private:
    bool m_open;
    std::string m_defaultExt;
    std::string m_fileName;
    DWORD m_flags;
    std::string m_filter;
    CWnd* m_parent;
    std::string m_title;
    std::vector<std::string> m_paths;
};

std::string BrowseForFolder(CWnd* owner, const std::string& title = std::string());
