// CPlayListBox (control 1010 of the playlist window): the owner-drawn, extended-selection
// list box over the rows model CPlayList.
//
// It draws the visible rows from the model (fixed row height of the dialog font, the six
// colours, "%d.%s" title area and right-aligned length area), keeps the platform's own
// vertical scroll bar, turns mouse presses, moves and releases into rows for the model's
// selection and drag protocol, and carries out the playlist commands: add files (32772),
// add folder (32773), delete selected (32778), delete all (32779), file information
// (32781), open (32799) and save (32798) an M3U list, and play the focus row (32791).
//
// Play requests (a double-click, Enter, RequestPlay) are sent as WM_PLAYLIST_PLAY to the
// playlist window's owner, the main window. Only the user-interface thread touches it.
#pragma once

#include "platform/ui/Wnd.h"
#include "playlist/PlayList.h"

#include <functional>
#include <string>

class CPlayListBox : public CWnd {
  public:
    CPlayListBox();
    ~CPlayListBox() override;

    // The rows, their selection, the current mark and g_arrPlayList in step.
    CPlayList& Model() { return m_list; }
    const CPlayList& Model() const { return m_list; }

    // Appends a row for path (and the path to g_arrPlayList); returns the new row.
    int AddTrack(const std::string& path);
    void UpdateTrackInfo(int row);
    // Marks the current track's row, repaints it and scrolls it into view.
    void SetCurrentTrack(int row);
    int GetCurrentTrack() const { return m_list.GetCurrentTrack(); }
    int GetCount() const { return m_list.GetCount(); }
    // The focus row (what Play plays), -1 when there is none; SetCurSel puts the focus and
    // the selection on `row` alone and scrolls it into view.
    int GetCurSel() const { return m_list.GetCurSel(); }
    void SetCurSel(int row);
    std::string GetTrackPath(int row) const { return m_list.GetTrackPath(row); }
    std::string GetTrackTitle(int row) const { return m_list.GetTrackTitle(row); }
    std::string GetTrackLength(int row) const { return m_list.GetTrackLength(row); }
    // Sends WM_PLAYLIST_PLAY to the main window when the list has a row.
    void RequestPlay();
    static bool AcceptsDroppedFile(const std::string& path) {
        return CPlayList::AcceptsDroppedFile(path);
    }
    // Appends a list's entries (the window stays responsive meanwhile); returns their
    // number, 0 for an empty list, -1 when it cannot be read or lacks the header.
    int LoadM3U(const std::string& path);

    void SetItemTextColor(COLORREF c);
    void SetItemBkColor(COLORREF c);
    void SetSelBkColor(COLORREF c);
    void SetSelTextColor(COLORREF c);
    void SetAltBkColor(COLORREF c);
    void SetCurTextColor(COLORREF c);

    // Runs after every command that changed the rows (an addition, a deletion, a loaded
    // list, a finished drag), once per command however many rows it touched.
    void SetRowsChangedHandler(std::function<void()> handler) {
        m_onRowsChanged = std::move(handler);
    }
    // For rows added from outside the list box (dropped files, the command line).
    void NotifyRowsChanged() {
        if (m_onRowsChanged)
            m_onRowsChanged();
    }

  protected:
    CPlayList m_list;
    std::function<void()> m_onRowsChanged;
};
