// The playlist commands of the list box: adding files and folders, deleting rows, the M3U
// lists and the file information dialog.
#include "playlist/PlayListBox.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "playlist/AsciiCase.h"
#include "playlist/Globals.h"
#include "res/ResourceIds.h"
#include "trackinfo/FileInfoDlg.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Each type's patterns listed one by one, so that the first filter offers every type.
const char kAudioFilter[] = "所支持的音频格式|*.mp3;*.mp2;*.mp1;*.mid;*.midi;*.rmi;*.wav;*.wma|"
                            "MP3文件(*.mp3;*.mp2;*.mp1;)|*.mp3;*.mp2;*.mp1;|"
                            "MIDI音频文件(*.mid;*.midi;*.rmi)|*.mid;*.midi;*.rmi|"
                            "Wave音频文件(*.wav)|*.wav|"
                            "Windows Media音频文件(*.wma)|*.wma||";
const char kOpenListFilter[] = "m3u列表(*.m3u)|*.m3u||";
const char kSaveListFilter[] = "M3U列表文件(*.m3u)|*.m3u||";
const char kBadList[] = "文件格式错误或文件空!\n";
const char kCannotWrite[] = "不能写文件!";
// The %d takes the number of rows missing from the saved file, so a reworded text must keep
// exactly one int conversion.
const char kRowsLeftOut[] = "%d 行未保存!";

// Takes what follows the last slash: "/music/a.mp3" gives "a.mp3". A path with no slash comes back
// whole, and one ending in a slash gives an empty string.
std::string LastComponent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Device and inode together identify a file, and stat follows links, so a hard or symbolic link to
// the same file matches. A path that cannot be examined counts as different.
bool SameFile(const struct stat& a, const std::string& path) {
    struct stat b;
    return stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

// Runs a change to the rows so that nested commands report once. m_nLongWork is the nesting depth:
// AddDropped loading a list through AddPath and LoadM3U takes it 1, 2, 1, 0, and only the step to
// 0 updates the scroll bar and notifies.
void CPlayListBox::ChangingRows(const std::function<void()>& change) {
    // Only the outermost call clears the flag; a nested one doing so would forget moves already
    // made by the command around it.
    if (m_nLongWork == 0)
        m_bRowsMoved = false;
    ++m_nLongWork; // rows may come by the thousand: let the windows run meanwhile
    change();
    if (--m_nLongWork > 0)
        return; // an outer command reports them
    if (m_bBarStale)
        UpdateScrollBar();
    // The flag goes down before the callback runs, so a move recorded during the callback is not
    // wiped afterwards.
    if (m_bRowsMoved) {
        m_bRowsMoved = false;
        NotifyRowsChanged();
    }
}

void CPlayListBox::NotifyRowsChanged() {
    if (m_onRowsChanged)
        m_onRowsChanged();
}

// The anchor moves to row 0 too, so that a following Shift+click extends from there. With an empty
// list the anchor and the scroll position stay as they are.
void CPlayListBox::SelectFirstRow() {
    m_list.SelectFirstTrack();
    if (m_list.GetCount() > 0) {
        m_nAnchor = 0;
        EnsureVisible(0);
    }
}

// Each path becomes a track as it stands; unlike AddPath, this does not expand an M3U list into
// its rows.
void CPlayListBox::AddFiles(const std::vector<std::string>& paths) {
    ChangingRows([&] {
        for (const std::string& path : paths)
            AddTrack(path);
        SelectFirstRow();
    });
}

// Returns how many rows the path counts for. LoadM3U's negative results become 0, so AddDropped
// can test for "more than none".
int CPlayListBox::AddPath(const std::string& path) {
    if (EndsWithIgnoringCase(path, ".M3U"))
        return std::max(LoadM3U(path), 0);
    AddTrack(path);
    return 1;
}

void CPlayListBox::AddDropped(const std::vector<std::string>& paths) {
    ChangingRows([&] {
        // AddPath must stay on the left of the || below: with the flag first, one success would
        // short-circuit the rest and later files would not be added.
        bool added = false;
        for (const std::string& path : paths)
            if (AcceptsDroppedFile(path))
                added = AddPath(path) > 0 || added;
        if (added)
            SelectFirstRow();
    });
}

void CPlayListBox::OnAddFiles() {
    CFileDialog dlg(TRUE, "MP3", nullptr,
                    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK,
                    kAudioFilter, this);
    dlg.SetTitle("添加文件");
    if (dlg.DoModal() != IDOK)
        return;
    AddFiles(dlg.GetPathNames());
    // Comes after AddFiles, which has already selected the first row. When g_bPlaying is not 0,
    // the new rows ask for no playback.
    if (g_bPlaying == 0)
        RequestPlay();
}

void CPlayListBox::AddFolder(const std::string& folder) {
    CWaitCursor busy;
    ChangingRows([&] {
        // The hook runs after each folder, subfolders included, so the windows get their turn
        // during a deep scan.
        m_list.ScanFolder(folder, [this] { KeepResponsive(); });
        SelectFirstRow();
    });
}

void CPlayListBox::OnAddFolder() {
    const std::string folder = BrowseForFolder(this);
    if (!folder.empty())
        AddFolder(folder);
}

void CPlayListBox::OnDeleteSelected() {
    ChangingRows([this] { m_list.DeleteSelected(); });
}

void CPlayListBox::OnDeleteAll() {
    if (m_list.GetCount() == 0)
        m_list.DeleteAll(); // no rows go: nothing to report
    else
        ChangingRows([this] { m_list.DeleteAll(); });
}

int CPlayListBox::LoadM3U(const std::string& path, const CPlayList::LineHook& takeLine) {
    int n = 0;
    ChangingRows([&] {
        // n can be captured by reference because ChangingRows runs the lambda before it returns.
        n = m_list.LoadM3U(
            path, [this] { KeepResponsive(); }, takeLine);
    });
    return n;
}

void CPlayListBox::OnOpenM3U() {
    CFileDialog dlg(TRUE, "M3U", nullptr, OFN_FILEMUSTEXIST, kOpenListFilter, this);
    if (dlg.DoModal() != IDOK)
        return;
    const std::string path = dlg.GetPathName();
    // Zero rows and a negative result both bring the error message, and the list path then stays
    // what it was.
    if (LoadM3U(path) > 0)
        m_list.SetListPath(path);
    else
        AfxMessageBox(kBadList, MB_OK);
}

void CPlayListBox::OnSaveM3U() {
    CFileDialog dlg(FALSE, "M3U", "Untitled", OFN_OVERWRITEPROMPT, kSaveListFilter, this);
    if (dlg.DoModal() != IDOK)
        return;
    const std::string path = dlg.GetPathName();
    m_list.SetListPath(path);
    // A failed save leaves the previous file as it was. Rows a list cannot hold (a path
    // with a line break) are left out of a save that succeeds, and the user is told how
    // many.
    const int written = m_list.SaveM3U(path);
    // A negative result means the save failed; otherwise it is the number of rows written. With
    // 200 rows and 197 written, the message below reports 3.
    if (written < 0) {
        AfxMessageBox(kCannotWrite, MB_OK);
    } else if (written < m_list.GetCount()) {
        char text[64];
        std::snprintf(text, sizeof text, kRowsLeftOut, m_list.GetCount() - written);
        AfxMessageBox(text, MB_OK);
    }
}

void CPlayListBox::OnFileInfo() {
    const std::vector<int> rows = m_list.GetSelItems();
    // With several rows selected, only the first is shown. The flag, whose address goes to the
    // dialog, keeps a second one from opening.
    if (rows.empty() || g_bInfoDlgOpen == 1)
        return;
    // The dialog's callback may run after this box is gone, so it holds a weak pointer and does
    // nothing once that no longer locks.
    std::weak_ptr<CPlayListBox*> self = m_self;
    CFileInfoDlg::Open(m_list.GetTrackPath(rows.front()), MainWindow(), &g_bInfoDlgOpen,
                       [self](const std::string& path) {
                           if (auto box = self.lock())
                               (*box)->RefreshRowsOf(path);
                       });
}

void CPlayListBox::RefreshRowsOf(const std::string& path) {
    // Every row showing that file: the same path, or another name for the same file.
    struct stat saved;
    // If the saved file cannot be examined, only rows with exactly the same path are refreshed.
    const bool known = stat(path.c_str(), &saved) == 0;
    // Comparing names first spares a stat call for rows whose last component differs.
    const std::string name = LastComponent(path);
    for (int row = 0; row < m_list.GetCount(); ++row) {
        const std::string rowPath = m_list.GetTrackPath(row);
        if (rowPath == path ||
            (known && LastComponent(rowPath) == name && SameFile(saved, rowPath)))
            m_list.UpdateTrackInfo(row);
    }
}
