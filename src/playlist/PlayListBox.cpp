// The list box as a view over its rows model: geometry, scrolling, and the model's changes
// turned into repaints. Drawing, input and commands live in the PlayListBox*.cpp beside it.
#include "playlist/PlayListBox.h"

#include "platform/ui/Dc.h"
#include "res/ResourceIds.h"

#include <algorithm>

CPlayListBox::CPlayListBox()
    : m_crBk(GetSysColor(COLOR_WINDOW)), m_crText(GetSysColor(COLOR_WINDOWTEXT)),
      m_crSelBk(GetSysColor(COLOR_HIGHLIGHT)), m_crSelText(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_crAltBk(GetSysColor(COLOR_WINDOW)), m_crCurText(RGB(0, 0, 255)),
      m_self(std::make_shared<CPlayListBox*>(this)) {
    m_list.SetListener([this](CPlayList::Change c, int row) { OnModelChange(c, row); });
    MapCommand(ID_PLAY_SELECTED, &CPlayListBox::RequestPlay);
    MapCommand(ID_ADD_FILES, &CPlayListBox::OnAddFiles);
    MapCommand(ID_ADD_FOLDER, &CPlayListBox::OnAddFolder);
    MapCommand(ID_DELETE_SELECTED, &CPlayListBox::OnDeleteSelected);
    MapCommand(ID_DELETE_ALL, &CPlayListBox::OnDeleteAll);
    MapCommand(ID_FILE_INFO, &CPlayListBox::OnFileInfo);
    MapCommand(ID_OPEN_M3U, &CPlayListBox::OnOpenM3U);
    MapCommand(ID_SAVE_M3U, &CPlayListBox::OnSaveM3U);
    MapMessage(WM_VSCROLL, &CPlayListBox::OnVScroll);
    MapMessage(kFieldsReady, &CPlayListBox::OnFieldsReady);
}

CPlayListBox::~CPlayListBox() {
    StopReading();
    m_self.reset();
    DestroyWindow();
    m_list.SetListener({});
}

int CPlayListBox::OnCreate() {
    Init();
    return 0;
}

void CPlayListBox::PreSubclassWindow() {
    Init();
}

void CPlayListBox::Init() {
    if (m_vbar.GetSafeHwnd())
        return;
    // A shown list reads its files' titles and lengths on the reader's thread.
    m_reader = std::make_unique<CTrackInfoReader>([this] { PostMessage(kFieldsReady, 0, 0); });
    m_list.SetReadLater(
        [this](uint64_t id, const std::string& path) { m_reader->Request(id, path); });
    CRect rc;
    GetClientRect(&rc);
    const int w = CScrollBar::Thickness();
    m_vbar.Create(SBS_VERT, CRect(rc.right - w, 0, rc.right, rc.bottom), this, 0);
    UpdateScrollBar();
}

void CPlayListBox::OnDestroy() {
    KillTimer(kAutoScrollTimer);
    StopReading();
}

void CPlayListBox::StopReading() {
    // Joined here, before the window goes: nothing posts to it afterwards.
    m_list.SetReadLater({});
    m_reader.reset();
}

LRESULT CPlayListBox::OnFieldsReady(WPARAM, LPARAM) {
    if (!m_reader)
        return 0;
    // A few hundred rows a turn keep the windows answering while thousands come in.
    constexpr size_t kRowsPerTurn = 256;
    std::vector<CTrackInfoReader::Result> results = m_reader->Take(kRowsPerTurn);
    bool applied = false;
    for (CTrackInfoReader::Result& r : results)
        applied = m_list.ApplyTrackFields(r.id, std::move(r.fields)) >= 0 || applied;
    if (results.size() == kRowsPerTurn)
        PostMessage(kFieldsReady, 0, 0); // more may wait
    if (applied && m_onFieldsRead)
        m_onFieldsRead();
    return 0;
}

void CPlayListBox::OnSize(UINT, int cx, int cy) {
    const int w = CScrollBar::Thickness();
    m_vbar.MoveWindow(cx - w, 0, w, cy);
    UpdateScrollBar();
    Invalidate();
}

// ---- geometry ----------------------------------------------------------------------------

int CPlayListBox::GetItemHeight() const {
    // The height of the list box's font (the dialog's 9-point font), as the platform gives
    // a fixed owner-drawn list box that does not measure its rows.
    const CFont* font = GetFont();
    if (m_nItemHeight == 0 || font != m_pHeightFont) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(const_cast<CFont*>(font));
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        m_nItemHeight = std::max<int>(1, tm.tmHeight);
        m_pHeightFont = font;
    }
    return m_nItemHeight;
}

CRect CPlayListBox::GetItemRect(int row) const {
    const int h = GetItemHeight();
    const int top = (row - m_nTop) * h;
    return CRect(0, top, RowsWidth(), top + h);
}

int CPlayListBox::ItemFromPoint(CPoint p) const {
    const int count = m_list.GetCount();
    if (count == 0)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    const int h = GetItemHeight();
    // Outside the window the nearest row is the first or last one shown.
    const int y = std::clamp<int>(p.y, 0, std::max(0, static_cast<int>(rc.bottom) - 1));
    return std::clamp(m_nTop + y / h, 0, count - 1);
}

int CPlayListBox::RowsWidth() const {
    CRect rc;
    GetClientRect(&rc);
    const int bar = m_vbar.IsWindowVisible() ? CScrollBar::Thickness() : 0;
    return std::max(0, static_cast<int>(rc.right) - bar);
}

int CPlayListBox::FullRowsShown() const {
    CRect rc;
    GetClientRect(&rc);
    return std::max(1, static_cast<int>(rc.bottom) / GetItemHeight());
}

// ---- scrolling -----------------------------------------------------------------------------

void CPlayListBox::UpdateScrollBar() {
    m_bBarStale = false;
    if (!m_vbar.GetSafeHwnd())
        return;
    const int count = m_list.GetCount();
    const int page = FullRowsShown();
    m_nTop = std::clamp(m_nTop, 0, std::max(0, count - page));
    // The platform's bar shows only while there are more rows than fit.
    const bool need = count > page;
    if (need != (m_vbar.IsWindowVisible() != 0)) {
        m_vbar.ShowWindow(need ? SW_SHOW : SW_HIDE);
        Invalidate();
    }
    m_vbar.SetScrollInfo(0, std::max(0, count - 1), page, m_nTop);
}

void CPlayListBox::SetTopIndex(int row) {
    const int top = std::clamp(row, 0, std::max(0, m_list.GetCount() - FullRowsShown()));
    if (top == m_nTop)
        return;
    m_nTop = top;
    m_vbar.SetScrollPos(top);
    Invalidate();
}

void CPlayListBox::EnsureVisible(int row) {
    if (row < 0)
        return;
    const int page = FullRowsShown();
    if (row < m_nTop)
        SetTopIndex(row);
    else if (row >= m_nTop + page)
        SetTopIndex(row - page + 1);
}

void CPlayListBox::ScrollCurrentIntoView(int row) {
    // The current row becomes the top row when it lies outside the rows shown; a row just
    // below the last whole row is left where it is.
    if (row < 0)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int visible = rc.bottom / GetItemHeight();
    if (row < m_nTop || row > m_nTop + visible)
        SetTopIndex(row);
}

LRESULT CPlayListBox::OnVScroll(WPARAM, LPARAM) {
    // The bar has moved already: show the rows from where it now stands.
    m_nTop = std::clamp(m_vbar.GetScrollPos(), 0, std::max(0, m_list.GetCount() - 1));
    Invalidate();
    return 0;
}

// ---- the model's changes -------------------------------------------------------------------

void CPlayListBox::InvalidateRow(int row) {
    CRect rc;
    GetClientRect(&rc);
    const int h = GetItemHeight();
    if (row < 0 || (row >= m_nTop && row <= m_nTop + rc.bottom / h))
        Invalidate();
}

void CPlayListBox::OnModelChange(CPlayList::Change change, int row) {
    switch (change) {
    case CPlayList::Change::RowsInserted:
        m_bRowsMoved = true;
        InvalidateRow(row);
        if (m_nLongWork > 0) {
            // Thousands may follow: the bar catches up whenever the windows run.
            m_bBarStale = true;
            KeepResponsive();
        } else {
            UpdateScrollBar();
        }
        break;
    case CPlayList::Change::RowsRemoved:
        m_bRowsMoved = true;
        if (m_nAnchor >= m_list.GetCount())
            m_nAnchor = m_list.GetCount() - 1;
        UpdateScrollBar();
        Invalidate();
        break;
    case CPlayList::Change::Reset:
        if (m_reader)
            m_reader->Cancel();
        m_bRowsMoved = true;
        m_nAnchor = -1;
        m_nTop = 0;
        UpdateScrollBar();
        Invalidate();
        break;
    case CPlayList::Change::RowUpdated:
    case CPlayList::Change::SelectionChanged:
        InvalidateRow(row);
        break;
    case CPlayList::Change::CurrentChanged:
        InvalidateRow(row);
        ScrollCurrentIntoView(row);
        break;
    case CPlayList::Change::PlayingItemMoved:
        // Nobody acts on it; the playlist window hears it as the platform had it.
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_PLAYING_ITEM_MOVED, static_cast<WPARAM>(row), 0);
        break;
    }
}

void CPlayListBox::KeepResponsive() {
    const auto now = std::chrono::steady_clock::now();
    // A row's header read takes tens of microseconds: a few milliseconds of rows between
    // two turns of the windows keeps a media-control call or a click answered well within
    // a frame, for a few percent more time over the whole addition.
    if (now - m_lastPump < std::chrono::milliseconds(4))
        return;
    if (m_bBarStale)
        UpdateScrollBar();
    PumpWaitingMessages();
    m_lastPump = std::chrono::steady_clock::now();
}

// ---- operations ----------------------------------------------------------------------------

int CPlayListBox::AddTrack(const std::string& path) {
    return m_list.AddTrack(path);
}

void CPlayListBox::UpdateTrackInfo(int row) {
    m_list.UpdateTrackInfo(row);
}

void CPlayListBox::SetCurrentTrack(int row) {
    m_list.SetCurrentTrack(row);
}

void CPlayListBox::SetCurSel(int row) {
    m_list.SetCurSel(row);
    m_nAnchor = row;
    EnsureVisible(row);
}

CWnd* CPlayListBox::MainWindow() {
    // The playlist window's owner; a list box without one asks its own parent.
    CWnd* parent = GetParent();
    CWnd* owner = parent ? parent->GetParent() : nullptr;
    return owner ? owner : parent;
}

void CPlayListBox::RequestPlay() {
    if (m_list.GetCount() > 0)
        if (CWnd* main = MainWindow())
            main->SendMessage(WM_PLAYLIST_PLAY, 0, 0);
}

void CPlayListBox::SetItemTextColor(COLORREF c) {
    m_crText = c;
    Invalidate();
}
void CPlayListBox::SetItemBkColor(COLORREF c) {
    m_crBk = c;
    Invalidate();
}
void CPlayListBox::SetSelBkColor(COLORREF c) {
    m_crSelBk = c;
    Invalidate();
}
void CPlayListBox::SetSelTextColor(COLORREF c) {
    m_crSelText = c;
}
void CPlayListBox::SetAltBkColor(COLORREF c) {
    m_crAltBk = c;
}
void CPlayListBox::SetCurTextColor(COLORREF c) {
    m_crCurText = c;
    Invalidate();
}
