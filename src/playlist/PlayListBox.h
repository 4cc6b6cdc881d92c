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
// playlist window's owner, the main window; Enter arrives as command 32791 through the
// playlist window's accelerator table 179. The Delete key deletes the selected rows.
// Only the user-interface thread touches it.
#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Wnd.h"
#include "playlist/PlayList.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // `takeLine` as CPlayList::LoadM3U's.
    int LoadM3U(const std::string& path, const CPlayList::LineHook& takeLine = {});
    // What Add Folder does once the folder is picked: every MP3 below it, the rows shown as
    // they come and a busy cursor meanwhile, then the first row selected.
    void AddFolder(const std::string& folder);
    // What Add File does with the chosen files (without the play request).
    void AddFiles(const std::vector<std::string>& paths);
    // Appends one file as a row, or a list's entries (a list would never play as a track);
    // returns the rows added.
    int AddPath(const std::string& path);
    // What a drop on either window does: the files the player takes (AcceptsDroppedFile)
    // appended in the order dropped, lists loaded as lists, then the first row selected;
    // one change of the rows however many come. Nothing plays.
    void AddDropped(const std::vector<std::string>& paths);
    // After an addition: row 0 is the current track and the focus row, shown (nothing
    // when the list is empty).
    void SelectFirstRow();

    // The view: the first row shown, the fixed row height, the row under a point.
    int GetTopIndex() const { return m_nTop; }
    void SetTopIndex(int row);
    int GetItemHeight() const;
    // The rectangle of row `row` in client coordinates (rows above the top have negative
    // coordinates).
    CRect GetItemRect(int row) const;
    // The nearest row to a point in client coordinates (-1 when there are no rows).
    int ItemFromPoint(CPoint p) const;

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
    // Runs `change` as one command: the windows stay alive while it adds rows, and the
    // handler above runs once at the end when rows came or went, however many commands
    // `change` (or whatever runs while it lets the windows run) carried out.
    void ChangingRows(const std::function<void()>& change);
    // Runs when titles and lengths read after their rows came have been filled in.
    void SetFieldsReadHandler(std::function<void()> handler) {
        m_onFieldsRead = std::move(handler);
    }
    // Files whose titles and lengths are still being read, or wait to be filled in.
    bool IsReadingFields() const { return m_reader && m_reader->Busy(); }

  protected:
    int OnCreate() override;
    void PreSubclassWindow() override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonUp(UINT flags, CPoint p) override;
    void OnLButtonDblClk(UINT flags, CPoint p) override;
    void OnRButtonDown(UINT flags, CPoint p) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screen) override;
    BOOL OnSetCursor() override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    void OnTimer(UINT_PTR id) override;

    CPlayList m_list;
    std::function<void()> m_onRowsChanged;

  private:
    static constexpr UINT_PTR kAutoScrollTimer = 1;
    static constexpr UINT kFieldsReady = WM_USER + 16; // the reader has results

    // PlayListBox.cpp: the view over the model.
    void Init();
    void OnModelChange(CPlayList::Change change, int row);
    void InvalidateRow(int row);
    int RowsWidth() const;
    int FullRowsShown() const;
    void UpdateScrollBar();
    void EnsureVisible(int row);
    void ScrollCurrentIntoView(int row);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    CWnd* MainWindow();
    // Lets the windows run while a long addition goes on (at most every few ms).
    void KeepResponsive();

    // PlayListBoxDraw.cpp
    void DrawRow(CDC& dc, int row, const CRect& rc);

    // PlayListBoxInput.cpp: the platform's own list box behaviour and the drag protocol.
    void DefaultClick(int hit, UINT flags);
    // Shift's selection: the rows from the anchor to `row` (added to the others when
    // `keepOthers`), with the focus on `row`.
    void ExtendSelection(int row, bool keepOthers);
    void TrackTo(CPoint p);
    void FinishPress(CPoint p);
    void AutoScroll();
    void DragRowsTo(int target);
    void MoveCaret(int row, bool shift, bool ctrl);

    // PlayListBoxCommands.cpp: the playlist commands.
    void OnAddFiles();
    void OnAddFolder();
    void OnDeleteSelected();
    void OnDeleteAll();
    void OnFileInfo();
    void OnOpenM3U();
    void OnSaveM3U();
    void RefreshRowsOf(const std::string& path);
    void NotifyRowsChanged();
    void StopReading();
    LRESULT OnFieldsReady(WPARAM, LPARAM);

    CMenuKit m_menu;
    COLORREF m_crBk, m_crText, m_crSelBk, m_crSelText, m_crAltBk, m_crCurText;
    CScrollBar m_vbar;
    int m_nTop = 0;
    int m_nAnchor = -1;        // where Shift selections start
    bool m_bTracking = false;  // a click is being extended by moving the pointer
    bool m_bDragMoved = false; // the rows being dragged have moved
    CRect m_rcPressed;         // the selected row the press was on
    CPoint m_ptLast;           // the pointer during a press
    int m_nWheel = 0;          // wheel movement not yet turned into rows
    mutable int m_nItemHeight = 0;
    mutable const void* m_pHeightFont = nullptr;
    std::chrono::steady_clock::time_point m_lastPump;
    int m_nLongWork = 0;       // commands running that keep the windows responsive
    bool m_bRowsMoved = false; // rows came or went since the outermost command began
    bool m_bBarStale = false;  // rows came that the scroll bar does not count yet
    // Dialogs opened from here hold a weak reference; they report nothing once it is gone.
    std::shared_ptr<CPlayListBox*> m_self;
    std::unique_ptr<CTrackInfoReader> m_reader; // while the window exists
    std::function<void()> m_onFieldsRead;
};
