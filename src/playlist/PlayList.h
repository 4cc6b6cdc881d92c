// CPlayList: the playlist's rows, their TrackItems, the selection and the current-track
// mark, as the playlist list box shows them. Every operation that adds, removes, clears
// or moves rows changes g_arrPlayList in the same way, so that g_arrPlayList[i] is always
// the path of row i.
//
// The list box widget owns no state of its own: it draws rows from here, forwards mouse
// presses, moves and releases as row numbers (it keeps the geometry), and repaints or
// scrolls when the listener reports a change. User-interface thread only.
#pragma once

#include "playlist/TrackInfoReader.h"
#include "playlist/TrackItem.h"
#include "trackinfo/Mp3Info.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

class CPlayList {
  public:
    enum class Change {
        RowsInserted,     // row: the first new row (rows are only appended)
        RowsRemoved,      // row: the removed row
        Reset,            // all rows removed
        RowUpdated,       // row: text, selection or mark changed; repaint it
        SelectionChanged, // row: -1 for all rows
        CurrentChanged,   // row: the new current row; scroll it into view
        PlayingItemMoved, // row: where the current track's row went during a drag
    };
    using Listener = std::function<void(Change, int row)>;
    // Called once per added entry of LoadM3U and once per folder of ScanFolder: the
    // place where a window lets its pending events run.
    using Hook = std::function<void()>;
    // Offered each line of a list after the header in LoadM3U; true takes the line (a
    // comment of the caller's own), which then adds no row.
    using LineHook = std::function<bool(const std::string& line)>;

    CPlayList() = default;
    CPlayList(const CPlayList&) = delete;
    CPlayList& operator=(const CPlayList&) = delete;

    void SetListener(Listener listener) { m_listener = std::move(listener); }

    // Appends a row for path (title and length read from the file) and the path to
    // g_arrPlayList; returns the new row.
    int AddTrack(const std::string& path);
    // Appends a row with the given fields (and its path to g_arrPlayList) under a new id;
    // returns the row.
    int AddItem(const TrackItem& item);
    // Title from the tag ("artist - title") or the file title; length for ".mp3" files.
    void UpdateTrackInfo(int row);
    // With a reader set, AddTrack (and a list's entry without a length) leave the file to
    // be read later: the row shows the file's title, and `readLater` is given the row's id
    // and path. ApplyTrackFields then fills the row of that id (its row, -1 when the row
    // has gone since, or was read again meanwhile: the older read is dropped).
    using ReadLater = std::function<void(uint64_t id, const std::string& path)>;
    void SetReadLater(ReadLater readLater) { m_readLater = std::move(readLater); }
    int ApplyTrackFields(uint64_t id, TrackFields fields);

    int GetCount() const { return int(m_items.size()); }
    std::string GetTrackPath(int row) const { return Valid(row) ? m_items[row].path : ""; }
    std::string GetTrackTitle(int row) const { return Valid(row) ? m_items[row].title : ""; }
    std::string GetTrackLength(int row) const { return Valid(row) ? m_items[row].length : ""; }
    // The entry's id (TrackItem::id), 0 for a row that does not exist.
    uint64_t GetTrackId(int row) const { return Valid(row) ? m_items[row].id : 0; }
    // "%d.%s": the row number counted from 1 and the title.
    std::string GetDisplayText(int row) const;
    // The length as whole seconds in decimal; "0" when the row has no "m:ss" length.
    std::string GetTrackSeconds(int row) const;

    // The current track's row (-1: none).
    void SetCurrentTrack(int row);
    int GetCurrentTrack() const { return m_nCurrent; }

    // Selection (extended: any set of rows) and the focus row.
    bool GetSel(int row) const { return Valid(row) && m_sel[size_t(row)]; }
    void SetSel(int row, bool selected); // row -1: every row
    int GetSelCount() const;
    std::vector<int> GetSelItems() const; // ascending
    int GetCurSel() const { return m_nCaret; }
    void SetCurSel(int row); // focus and selection on row alone (-1: none)
    // Moves the focus to row without changing the selection (-1: none).
    void SetCaretIndex(int row);

    // Removes the selected rows from the highest down. The current mark and
    // g_nCurrentIndex stay on the playing track; when it is removed the mark goes and
    // g_nCurrentIndex keeps its number: the row of the track that followed it (the row
    // count when it was the last), which the play order takes up from there.
    void DeleteSelected();
    // Removes every row; no current mark remains and g_nCurrentIndex is 0.
    void DeleteAll();
    // True from the removal of the current track's row until a row is made current:
    // g_nCurrentIndex then names the row that followed it.
    bool IsCurrentRemoved() const { return m_bCurrentRemoved; }
    // After an addition: focus on row 0 and, unless a track is playing (g_bPlaying),
    // g_nCurrentIndex 0 and g_strCurrentFile = row 0. A playing track stays current.
    void SelectFirstTrack();

    // Mouse protocol of the list box, in rows. OnPress returns true when the widget
    // should go on with its default click handling (selecting by click, Ctrl, Shift).
    bool OnPress(int hit, bool belowLastRow);
    bool IsPressedOnSel() const { return m_bPressedOnSel; }
    int GetDragAnchor() const { return m_nDragAnchor; }
    // The pointer left the pressed (selected) row: the selected rows start moving.
    void BeginDrag();
    bool IsDragging() const { return m_bDragging; }
    // Moves the dragged rows by target - anchor, unless the first would pass row 0 or the
    // last would pass the end. The current mark and g_nCurrentIndex follow their track.
    void DragTo(int target);
    void OnRelease(int hit);

    // Adds every file below folder whose name ends in "mp3" (any case), depth first, in
    // name order, as absolute paths. The process's working directory is left alone.
    void ScanFolder(const std::string& folder, const Hook& onFolderDone = {});
    // True for the names the player takes from a drop, in any case: every type the Add
    // File dialog offers (".mp3", ".mp2", ".mp1", ".mid", ".midi", ".rmi", ".wav", ".wma")
    // and ".m3u" lists.
    static bool AcceptsDroppedFile(const std::string& path);

    // Extended M3U (M3u.cpp). LoadM3U appends the list's entries and returns their
    // number, 0 for an empty list, -1 when the file cannot be read or its first line is not
    // "#EXTM3U" (after an optional UTF-8 byte-order mark; refused from the first bytes).
    // Each line is UTF-8 when it is valid UTF-8; otherwise a path line whose bytes name an
    // existing file keeps them, and any other line is converted from code page 936.
    // Relative paths are resolved against the list file's folder: the rows hold absolute
    // paths (URLs and Windows drive paths are kept as written).
    // SaveM3U writes UTF-8 with CR LF through a temporary file (a symbolic link is followed
    // to its target) and returns the number of rows written: a row whose path holds a line
    // break (CR or LF) cannot be one line and is left out. -1 when the file cannot be
    // written; the previous file is then left as it was.
    // `comments` are written as they are right after the header, each a line of its own.
    int LoadM3U(const std::string& path, const Hook& onEntry = {}, const LineHook& takeLine = {});
    int SaveM3U(const std::string& path, const std::vector<std::string>& comments = {}) const;
    // The text SaveM3U writes; `written` (when given) gets the number of rows in it.
    std::string FormatM3U(const std::vector<std::string>& comments, int* written = nullptr) const;
    void SetListPath(const std::string& path) { m_strListPath = path; }
    std::string GetListPath() const { return m_strListPath; }

  private:
    bool Valid(int row) const { return row >= 0 && row < GetCount(); }
    void Notify(Change c, int row) const {
        if (m_listener)
            m_listener(c, row);
    }
    void RemoveRow(int row);
    void ReadTrackInfo(int row); // now, or later by the reader
    void SetTrackFields(int row, TrackFields fields);
    void SwapRows(int a, int b);

    std::vector<TrackItem> m_items;
    uint64_t m_nLastId = 0;
    std::vector<char> m_sel; // parallel to m_items
    int m_nCurrent = -1;
    bool m_bCurrentRemoved = false;
    int m_nCaret = -1;
    CMp3Info m_info;
    bool m_bDragging = false;
    bool m_bPressedOnSel = false;
    int m_nDragAnchor = 0;
    std::vector<int> m_dragRows; // rows of the dragged items, ascending
    std::string m_strListPath;
    Listener m_listener;
    ReadLater m_readLater;
    std::unordered_set<uint64_t> m_unread; // ids of rows whose read is still to come
    int m_nFieldsHint = -1;                // the row ApplyTrackFields found last
};
