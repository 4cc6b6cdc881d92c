#include "playlist/PlayList.h"

#include "platform/file/Path.h"
#include "playlist/AsciiCase.h"
#include "playlist/FileTitle.h"
#include "playlist/Globals.h"
#include "playlist/TrackInfoReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

int CPlayList::AddItem(const TrackItem& item) {
    m_items.push_back(item);
    m_items.back().id = ++m_nLastId;
    m_sel.push_back(0);
    g_arrPlayList.push_back(item.path);
    int row = GetCount() - 1;
    Notify(Change::RowsInserted, row);
    return row;
}

int CPlayList::AddTrack(const std::string& path) {
    // The row holds the file's absolute, lexically normal path however it was named.
    const std::string absolute = path.empty() ? path : AbsolutePath(path);
    // Until its file is read the row shows the file's title.
    const int row = AddItem(TrackItem{absolute, FileTitle(absolute), std::string()});
    ReadTrackInfo(row);
    return row;
}

void CPlayList::ReadTrackInfo(int row) {
    if (!m_readLater) {
        UpdateTrackInfo(row);
        return;
    }
    const TrackItem& item = m_items[size_t(row)];
    if (item.path.empty())
        return;
    m_unread.insert(item.id);
    m_readLater(item.id, item.path);
}

void CPlayList::UpdateTrackInfo(int row) {
    if (!Valid(row) || m_items[size_t(row)].path.empty())
        return;
    // A read of the file still under way is older than this one.
    m_unread.erase(m_items[size_t(row)].id);
    SetTrackFields(row, ReadTrackFields(m_info, m_items[size_t(row)].path));
}

void CPlayList::SetTrackFields(int row, TrackFields fields) {
    TrackItem& item = m_items[size_t(row)];
    item.title = std::move(fields.title);
    if (fields.length)
        item.length = std::move(*fields.length);
    Notify(Change::RowUpdated, row);
}

int CPlayList::ApplyTrackFields(uint64_t id, TrackFields fields) {
    if (m_unread.erase(id) == 0)
        return -1; // the row has gone, or was read again since
    // Rows are mostly read in the order they were added: the search starts after the row
    // found last.
    const int n = GetCount();
    for (int k = 0; k < n; ++k) {
        const int row = (m_nFieldsHint + 1 + k) % n;
        if (m_items[size_t(row)].id == id) {
            m_nFieldsHint = row;
            SetTrackFields(row, std::move(fields));
            return row;
        }
    }
    return -1;
}

std::string CPlayList::GetDisplayText(int row) const {
    return std::to_string(row + 1) + "." + GetTrackTitle(row);
}

namespace {

// Reads an int as a stream would: white space, an optional sign and digits. False without
// digits or when the value does not fit.
bool ReadInt(const char*& p, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    p = end;
    return true;
}

} // namespace

std::string CPlayList::GetTrackSeconds(int row) const {
    // Saving the list asks this of every row: no stream is built for it.
    std::string text = GetTrackLength(row);
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return "0";
    text[colon] = ' ';
    const char* p = text.c_str();
    int minutes = 0, seconds = 0;
    if (!ReadInt(p, minutes) || !ReadInt(p, seconds))
        return "0";
    return std::to_string(static_cast<long long>(minutes) * 60 + seconds);
}

void CPlayList::SetCurrentTrack(int row) {
    int old = m_nCurrent;
    m_nCurrent = row;
    m_bCurrentRemoved = false;
    if (Valid(old) && old != row)
        Notify(Change::RowUpdated, old);
    Notify(Change::CurrentChanged, row);
}

void CPlayList::SetSel(int row, bool selected) {
    if (row == -1) {
        std::fill(m_sel.begin(), m_sel.end(), char(selected));
        Notify(Change::SelectionChanged, -1);
    } else if (Valid(row)) {
        m_sel[size_t(row)] = char(selected);
        Notify(Change::SelectionChanged, row);
    }
}

int CPlayList::GetSelCount() const {
    return int(std::count(m_sel.begin(), m_sel.end(), 1));
}

std::vector<int> CPlayList::GetSelItems() const {
    std::vector<int> rows;
    for (size_t i = 0; i < m_sel.size(); ++i)
        if (m_sel[i])
            rows.push_back(int(i));
    return rows;
}

void CPlayList::SetCurSel(int row) {
    if (row != -1 && !Valid(row))
        return;
    std::fill(m_sel.begin(), m_sel.end(), char(0));
    if (row >= 0)
        m_sel[size_t(row)] = 1;
    m_nCaret = row;
    Notify(Change::SelectionChanged, -1);
}

void CPlayList::SetCaretIndex(int row) {
    if (row == -1 || Valid(row))
        m_nCaret = row;
}

void CPlayList::RemoveRow(int row) {
    m_unread.erase(m_items[size_t(row)].id);
    m_items.erase(m_items.begin() + row);
    m_sel.erase(m_sel.begin() + row);
    g_arrPlayList.erase(g_arrPlayList.begin() + row);
    // The mark and the current index stay with the playing track.
    if (row < m_nCurrent)
        --m_nCurrent;
    else if (row == m_nCurrent) {
        m_nCurrent = -1;
        m_bCurrentRemoved = true;
    }
    if (row < g_nCurrentIndex)
        --g_nCurrentIndex;
    if (m_nCaret >= GetCount())
        m_nCaret = GetCount() - 1;
    Notify(Change::RowsRemoved, row);
}

void CPlayList::DeleteSelected() {
    std::vector<int> rows = GetSelItems();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        RemoveRow(*it);
    // After a removed current track the index may stand one past the last row: the track
    // that followed it was the first row.
    const int last = m_bCurrentRemoved ? GetCount() : GetCount() - 1;
    if (g_nCurrentIndex > last)
        g_nCurrentIndex = std::max(0, last);
}

void CPlayList::DeleteAll() {
    m_unread.clear();
    m_items.clear();
    m_sel.clear();
    g_arrPlayList.clear();
    m_nCurrent = -1;
    m_bCurrentRemoved = false;
    m_nCaret = -1;
    g_nCurrentIndex = 0;
    Notify(Change::Reset, -1);
}

void CPlayList::SelectFirstTrack() {
    if (g_arrPlayList.empty())
        return;
    SetCurSel(0);
    // Rows are only appended: a playing track keeps its index, and the order goes on
    // from it.
    if (g_bPlaying == 1)
        return;
    g_nCurrentIndex = 0;
    m_bCurrentRemoved = false;
    g_strCurrentFile = g_arrPlayList.front();
}

bool CPlayList::OnPress(int hit, bool belowLastRow) {
    if (belowLastRow || hit == 0 || !Valid(hit)) {
        // A press on row 0 or below the rows starts from an empty selection, so a drag
        // never starts on row 0.
        SetSel(-1, false);
        m_bPressedOnSel = false;
        return true;
    }
    if (GetSel(hit)) {
        // Keep the selection as it is: this may be the start of a drag.
        m_bPressedOnSel = true;
        m_nDragAnchor = hit;
        return false;
    }
    m_bPressedOnSel = false;
    return true;
}

void CPlayList::BeginDrag() {
    m_bPressedOnSel = false;
    m_bDragging = true;
    m_dragRows = GetSelItems();
}

void CPlayList::SwapRows(int a, int b) {
    std::swap(m_items[size_t(a)], m_items[size_t(b)]);
    std::swap(g_arrPlayList[size_t(a)], g_arrPlayList[size_t(b)]);
}

void CPlayList::DragTo(int target) {
    if (!m_bDragging || m_dragRows.empty() || !Valid(target))
        return;
    int first = m_dragRows.front();
    int last = m_dragRows.back();
    int count = GetCount();
    if (target == m_nDragAnchor || target < m_nDragAnchor - first ||
        count - target <= last - m_nDragAnchor)
        return;
    int delta = target - m_nDragAnchor;
    // Visit from the side the rows move to, so no dragged row is overwritten.
    int n = int(m_dragRows.size());
    for (int k = 0; k < n; ++k) {
        int i = delta < 0 ? k : n - 1 - k;
        int src = m_dragRows[size_t(i)];
        int dst = src + delta;
        SwapRows(src, dst);
        SetSel(src, false);
        SetSel(dst, true);
        if (src == m_nCurrent) {
            SetCurrentTrack(dst);
            Notify(Change::PlayingItemMoved, dst);
        } else if (dst == m_nCurrent) {
            SetCurrentTrack(src);
            Notify(Change::PlayingItemMoved, src);
        }
        if (src == g_nCurrentIndex)
            g_nCurrentIndex = dst;
        else if (dst == g_nCurrentIndex)
            g_nCurrentIndex = src;
        m_dragRows[size_t(i)] = dst;
    }
    m_nDragAnchor = target;
}

void CPlayList::OnRelease(int hit) {
    if (m_bPressedOnSel) {
        SetSel(-1, false);
        SetSel(hit, true);
    }
    if (m_bDragging) {
        m_bDragging = false;
        m_dragRows.clear();
    }
    m_bPressedOnSel = false;
}

bool CPlayList::AcceptsDroppedFile(const std::string& path) {
    static const char* const kTypes[] = {".MP3", ".MP2", ".MP1", ".MID", ".MIDI",
                                         ".RMI", ".WAV", ".WMA", ".M3U"};
    for (const char* type : kTypes)
        if (EndsWithIgnoringCase(path, type))
            return true;
    return false;
}
