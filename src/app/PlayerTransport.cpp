// CPlayerDlg: play, stop, next, previous, the one-second poll, the sliders, dropped files
// and the command line.
//
// At most one engine object exists: the MP3 engine (CMp3Player) for ".mp3" paths, the
// media framework (CMediaPlayer) for every other. A track ends when its engine says so:
// the MP3 engine's end-of-stream flag (its last block played) or its error (the device
// went away), the framework's position reaching its length (it reports the length at the
// end of the stream and after an error). A track that did not start is passed over at the
// next poll like one that ended, and as many failed starts in a row as the list has rows
// stop playback, so a list of unplayable files never spins.
#include "app/PlayerDlg.h"

#include "engine/MediaPlayer.h"
#include "engine/Mp3Player.h"
#include "playlist/AsciiCase.h"
#include "playlist/Globals.h"
#include "playlist/PlayListBox.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool IsListPath(const std::string& path) {
    return EndsWithIgnoringCase(path, ".M3U");
}

int Rows() {
    return static_cast<int>(g_arrPlayList.size());
}

} // namespace

bool CPlayerDlg::IsPlaying() const {
    return g_bPlaying == 1;
}

int CPlayerDlg::GetCurrentIndex() const {
    return g_nCurrentIndex;
}

std::string CPlayerDlg::GetCurrentFile() const {
    return g_strCurrentFile;
}

int CPlayerDlg::GetPlayMode() const {
    return g_nPlayMode;
}

CPlayerDlg::Engine CPlayerDlg::GetEngine() const {
    return m_pMp3Player ? kMp3Engine : m_pMediaPlayer ? kMediaEngine : kNoEngine;
}

double CPlayerDlg::GetPosition() const {
    double p = 0.0;
    if (m_pMediaPlayer)
        m_pMediaPlayer->GetCurrentPosition(p);
    else if (m_pMp3Player && m_pMp3Player->m_pDecoder &&
             m_pMp3Player->m_pDecoder->m_bOpen.load(std::memory_order_relaxed) == 1)
        p = m_pMp3Player->m_pDecoder->m_nElapsed.load(std::memory_order_relaxed);
    return std::max(p, 0.0);
}

double CPlayerDlg::GetDuration() const {
    double d = 0.0;
    if (m_pMediaPlayer)
        m_pMediaPlayer->GetDuration(d);
    else if (m_pMp3Player && m_pMp3Player->m_pDecoder)
        d = m_pMp3Player->m_pDecoder->m_nDuration.load(std::memory_order_relaxed);
    return std::max(d, 0.0);
}

// ---- commands ------------------------------------------------------------------------------

void CPlayerDlg::OnPlay() {
    CPlayListBox* box = GetListBox();
    if (!box || Rows() == 0)
        return;
    // The focus row; without one the current track, or the first row when none was chosen.
    int row = box->GetCurSel();
    if (row < 0 || row >= Rows())
        row = g_strCurrentFile.empty() ? 0 : std::clamp(g_nCurrentIndex, 0, Rows() - 1);
    m_failedStarts.Clear();
    GoToRow(row);
    g_bPlaying = 1;
    NotifyChange(Change::kState);
}

void CPlayerDlg::OnStop() {
    if (g_strCurrentFile.empty() && GetEngine() == kNoEngine)
        return;
    // Whichever engine plays, whatever the current file now names.
    DestroyEngines();
    g_bPlaying = 0;
    ResetDisplay();
    NotifyChange(Change::kState);
}

void CPlayerDlg::OnNext() {
    Step(true);
}

void CPlayerDlg::OnPrev() {
    Step(false);
}

void CPlayerDlg::SetPlayMode(int mode) {
    g_nPlayMode = mode;
    NotifyChange(Change::kState);
}

void CPlayerDlg::Step(bool forward) {
    const int n = Rows();
    if (n == 0)
        return;
    // The C library's generator, never seeded: the same picks in every run.
    GoToRow(
        transport::StepIndex(g_nPlayMode, g_nCurrentIndex, n, forward, [] { return std::rand(); }));
}

void CPlayerDlg::GoToRow(int row) {
    CPlayListBox* box = GetListBox();
    if (!box || row < 0 || row >= Rows())
        return;
    box->SetCurrentTrack(row);
    box->SetCurSel(row);
    g_nCurrentIndex = row;
    g_strCurrentFile = g_arrPlayList[static_cast<size_t>(row)];
    StartPlayback();
    NotifyChange(Change::kState);
}

// ---- engines -------------------------------------------------------------------------------

void CPlayerDlg::StartPlayback() {
    DestroyEngines();
    m_failedStarts.Started(transport::IsMp3Path(g_strCurrentFile) ? StartMp3() : StartMedia());
}

bool CPlayerDlg::StartMp3() {
    m_pMp3Player = new CMp3Player(g_strCurrentFile.c_str());
    m_spectrum.SetDecoder(m_pMp3Player->m_pDecoder.get());
    m_sldVolume.SetRange(0, 65535, FALSE);
    m_bVolumeRanged = true;
    if (CWaveOut* out = m_pMp3Player->m_pWaveOut.get()) {
        // The output keeps the volume the user chose, as one sound device did for every
        // track; each of our outputs starts at full volume.
        if (m_nWaveVolume >= 0)
            out->SetVolume(static_cast<uint32_t>(m_nWaveVolume));
        uint32_t volume = 0;
        if (out->GetVolume(&volume))
            m_sldVolume.SetPos(static_cast<int>(volume));
    }
    return m_pMp3Player->LastError() == 0;
}

bool CPlayerDlg::StartMedia() {
    m_pMediaPlayer = new CMediaPlayer;
    bool ok = m_pMediaPlayer->CreateGraph() && m_pMediaPlayer->RenderFile(g_strCurrentFile.c_str());
    m_sldVolume.SetRange(-10000, 0, FALSE);
    m_bVolumeRanged = true;
    m_sldVolume.SetPos(static_cast<int>(m_pMediaPlayer->GetVolume() / 2));
    ok = m_pMediaPlayer->Play() && ok;
    return ok;
}

void CPlayerDlg::DestroyMp3Player() {
    if (!m_pMp3Player)
        return;
    // The view stops reading the decoder before the player frees it.
    m_spectrum.SetDecoder(nullptr);
    m_pMp3Player->Stop();
    delete m_pMp3Player;
    m_pMp3Player = nullptr;
}

void CPlayerDlg::DestroyMediaPlayer() {
    if (!m_pMediaPlayer)
        return;
    m_pMediaPlayer->Stop();
    delete m_pMediaPlayer;
    m_pMediaPlayer = nullptr;
}

void CPlayerDlg::DestroyEngines() {
    DestroyMediaPlayer();
    DestroyMp3Player();
}

// ---- the poll ------------------------------------------------------------------------------

void CPlayerDlg::Poll() {
    if (g_bPlaying != 1)
        return;
    UpdateTimeText();
    // The current track's start failed: it is skipped.
    if (m_failedStarts.Count() > 0) {
        if (m_failedStarts.ShouldStop(Rows()))
            OnStop();
        else
            OnNext();
        return;
    }
    if (m_pMediaPlayer) {
        double p = 0.0, d = 1.0;
        m_pMediaPlayer->GetCurrentPosition(p);
        m_pMediaPlayer->GetDuration(d);
        const int v = transport::SeekPosition(p, d);
        if (v != m_sldSeek.GetPos())
            m_sldSeek.SetPos(v);
    } else if (m_pMp3Player && m_pMp3Player->m_pDecoder) {
        m_sldSeek.SetPos(transport::SeekPosition(GetPosition(), GetDuration()));
    }
    if (TrackEnded())
        OnNext();
}

bool CPlayerDlg::TrackEnded() {
    if (m_pMp3Player)
        return m_pMp3Player->m_bEndOfStream.load(std::memory_order_relaxed) == 1 ||
               m_pMp3Player->LastError() != 0;
    if (m_pMediaPlayer) {
        double p = 0.0, d = 0.0;
        return m_pMediaPlayer->GetCurrentPosition(p) && m_pMediaPlayer->GetDuration(d) && d > 0 &&
               p >= d;
    }
    return false;
}

void CPlayerDlg::UpdateTimeText() {
    const std::string text = transport::FormatElapsed(static_cast<long long>(GetPosition()));
    if (text != m_strTime) {
        m_strTime = text;
        InvalidateRect(&m_rcTime);
    }
}

void CPlayerDlg::ResetDisplay() {
    m_strTime = "00:00";
    m_sldSeek.SetPos(0);
    InvalidateRect(&m_rcTime);
}

// ---- sliders -------------------------------------------------------------------------------

LRESULT CPlayerDlg::OnSliderMoving(WPARAM id, LPARAM) {
    if (id == static_cast<WPARAM>(IDC_VOLUME)) {
        const int pos = m_sldVolume.GetPos();
        if (m_pMediaPlayer) {
            m_pMediaPlayer->SetVolume(pos / 2);
        } else if (m_pMp3Player && m_pMp3Player->m_pWaveOut) {
            m_pMp3Player->m_pWaveOut->SetVolume(static_cast<uint32_t>(std::max(pos, 0)));
            m_nWaveVolume = std::max(pos, 0);
        }
    } else if (id == static_cast<WPARAM>(IDC_SEEK) && m_pMediaPlayer) {
        double d = 1.0;
        m_pMediaPlayer->GetDuration(d);
        m_pMediaPlayer->SetCurrentPosition(m_sldSeek.GetPos() * d * 0.001);
    }
    if (id == static_cast<WPARAM>(IDC_VOLUME))
        NotifyChange(Change::kState);
    return 0;
}

LRESULT CPlayerDlg::OnSliderMoved(WPARAM id, LPARAM) {
    // Keys move the volume slider without changing the volume; its position still changed.
    if (id == static_cast<WPARAM>(IDC_VOLUME))
        NotifyChange(Change::kState);
    return 0;
}

void CPlayerDlg::SetVolume(int position) {
    m_sldVolume.SetPos(position);
    OnSliderMoving(IDC_VOLUME, 0);
}

void CPlayerDlg::Seek(int position) {
    m_sldSeek.SetPos(position);
    OnSliderMoving(IDC_SEEK, 0);
}

LRESULT CPlayerDlg::OnPlayListPlay(WPARAM, LPARAM) {
    OnPlay();
    return 0;
}

// ---- tracks from outside -------------------------------------------------------------------

int CPlayerDlg::AddPath(const std::string& path) {
    CPlayListBox* box = GetListBox();
    if (!box)
        return 0;
    // A list would never play as a track: its entries are added instead.
    if (IsListPath(path))
        return std::max(box->LoadM3U(path), 0);
    box->AddTrack(path);
    return 1;
}

void CPlayerDlg::OnDropFiles(HDROP drop) {
    std::vector<std::string> paths;
    const UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr);
    for (UINT i = 0; i < n; ++i) {
        std::string name;
        if (DragQueryFile(drop, i, &name) > 0)
            paths.push_back(name);
    }
    AddFiles(paths);
}

void CPlayerDlg::AddFiles(const std::vector<std::string>& paths) {
    CPlayListBox* box = GetListBox();
    if (!box)
        return;
    // One change of the rows however many files and lists come.
    box->ChangingRows([&] {
        bool added = false;
        for (const std::string& path : paths)
            if (CPlayListBox::AcceptsDroppedFile(path))
                added = AddPath(path) > 0 || added;
        if (added)
            box->SelectFirstRow();
    });
}

void CPlayerDlg::OpenFiles(const std::vector<std::string>& paths) {
    CPlayListBox* box = GetListBox();
    if (!box || paths.empty())
        return;
    const int before = Rows();
    box->ChangingRows([&] {
        for (const std::string& path : paths)
            AddPath(path);
    });
    if (Rows() <= before)
        return;
    // The first file named becomes the focus row, which Play makes the current track.
    box->SetCurSel(before);
    OnPlay();
}

void CPlayerDlg::AddCommandLine() {
    OpenFiles(m_commandLine);
}
