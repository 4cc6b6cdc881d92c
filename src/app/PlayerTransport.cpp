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
//
// Play, Next and Previous all start a track fully: the playing state is set, the poll
// follows it and the order goes on at its end. One volume, the slider's, applies to every
// track whatever its engine.
#include "app/PlayerDlg.h"

#include "engine/MediaPlayer.h"
#include "engine/Mp3Player.h"
#include "playlist/Globals.h"
#include "playlist/PlayListBox.h"
#include "res/ResourceIds.h"

#include <algorithm>

namespace {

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
    if (GetEngine() == kNoEngine && m_resumeId != 0)
        p = m_resumePosition; // waiting at the remembered position
    else if (m_pMediaPlayer)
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
    PlayRow(row, false);
}

void CPlayerDlg::OnStop() {
    if (g_strCurrentFile.empty() && GetEngine() == kNoEngine)
        return;
    // Whichever engine plays, whatever the current file now names.
    DestroyEngines();
    g_bPlaying = 0;
    m_failedStarts.Clear();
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
    CPlayListBox* box = GetListBox();
    const int n = Rows();
    if (!box || n == 0)
        return;
    PlayRow(transport::StepIndex(g_nPlayMode, g_nCurrentIndex, n, forward, m_draw,
                                 box->Model().IsCurrentRemoved()),
            true);
}

void CPlayerDlg::PlayRow(int row, bool byOrder) {
    CPlayListBox* box = GetListBox();
    if (!box || row < 0 || row >= Rows())
        return;
    // A row the user chose becomes the selection; a track the order starts takes it only
    // from the row that played before (or from nothing), so a selection made meanwhile
    // stays where the user put it.
    const int previous = box->GetCurrentTrack() >= 0 ? box->GetCurrentTrack() : g_nCurrentIndex;
    const bool select =
        !byOrder || transport::SelectionFollows(box->Model().GetSelItems(), previous);
    box->SetCurrentTrack(row);
    if (select)
        box->SetCurSel(row);
    g_nCurrentIndex = row;
    g_strCurrentFile = g_arrPlayList[static_cast<size_t>(row)];
    const double resume = TakeResumePosition(row);
    StartPlayback();
    // The MP3 engine starts at the track's beginning until it can start at a sample; then
    // it is given `resume` here too.
    if (resume > 0 && m_pMediaPlayer)
        m_pMediaPlayer->SetCurrentPosition(resume);
    g_bPlaying = 1;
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
    ApplyVolume();
    return m_pMp3Player->LastError() == 0;
}

bool CPlayerDlg::StartMedia() {
    m_pMediaPlayer = new CMediaPlayer;
    bool ok = m_pMediaPlayer->CreateGraph() && m_pMediaPlayer->RenderFile(g_strCurrentFile.c_str());
    ApplyVolume();
    ok = m_pMediaPlayer->Play() && ok;
    return ok;
}

void CPlayerDlg::ApplyVolume() {
    // The slider keeps one scale whatever the engine; the first track gives it its range.
    if (!m_bVolumeRanged) {
        m_sldVolume.SetRange(0, transport::kVolumeMax, FALSE);
        m_bVolumeRanged = true;
    }
    if (m_sldVolume.GetPos() != m_nVolume)
        m_sldVolume.SetPos(m_nVolume);
    if (m_pMediaPlayer)
        m_pMediaPlayer->SetVolume(transport::MediaVolume(m_nVolume));
    else if (m_pMp3Player && m_pMp3Player->m_pWaveOut)
        m_pMp3Player->m_pWaveOut->SetVolume(static_cast<uint32_t>(m_nVolume));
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
        // Before the first track the slider has no volume's range yet: nothing plays.
        if (!m_bVolumeRanged)
            return 0;
        m_nVolume = std::clamp(m_sldVolume.GetPos(), 0, transport::kVolumeMax);
        ApplyVolume();
        NotifyChange(Change::kState);
    } else if (id == static_cast<WPARAM>(IDC_SEEK) && m_pMediaPlayer) {
        double d = 1.0;
        m_pMediaPlayer->GetDuration(d);
        m_pMediaPlayer->SetCurrentPosition(m_sldSeek.GetPos() * d * 0.001);
    }
    return 0;
}

LRESULT CPlayerDlg::OnSliderMoved(WPARAM id, LPARAM lParam) {
    // The release of a drag (nothing new) and the keys (a new position, heard as a drag's).
    if (id == static_cast<WPARAM>(IDC_VOLUME) && m_sldVolume.GetPos() != m_nVolume)
        return OnSliderMoving(id, lParam);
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

void CPlayerDlg::OnDropFiles(HDROP drop) {
    AddFiles(DragQueryFiles(drop));
}

void CPlayerDlg::AddFiles(const std::vector<std::string>& paths) {
    if (CPlayListBox* box = GetListBox())
        box->AddDropped(paths);
}

void CPlayerDlg::OpenFiles(const std::vector<std::string>& paths) {
    CPlayListBox* box = GetListBox();
    if (!box || paths.empty())
        return;
    const int before = Rows();
    box->ChangingRows([&] {
        for (const std::string& path : paths)
            box->AddPath(path);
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
