// CPlayerDlg: play, stop, next, previous, the one-second poll, the sliders, dropped files
// and the command line.
//
// One engine slot (CPlaybackEngine): the MP3 engine for ".mp3" paths, the media framework for
// every other. The window never waits for an engine: a replaced engine is silenced at once
// and torn down on the reaper's thread, and a framework track's graph is built on a thread of
// its own, as is an MP3 track's opening (the track is current at once, the sound follows). A track
// ends when its engine says so, posted from the engine's thread (the MP3 engine's last block played
// or its device failed, the framework's end of stream or error), and the next one starts then; the
// one-second poll keeps the time text and the seek slider and catches an end it missed. A next
// track the playing engine cannot join to its stream has its engine made ahead, paused, in the
// playing track's last seconds, and promoted into the slot at the end (see below).
// Every event carries the generation of the engine that sent it: one from an engine already
// replaced is ignored. A track that did not start is passed over at the next poll like one
// that ended, and as many failed starts in a row as the list has rows stop playback, so a
// list of unplayable files never spins.
//
// Play, Next and Previous all start a track fully: the playing state is set, the poll
// follows it and the order goes on at its end. One volume, the slider's, applies to every
// track whatever its engine.
#include "app/PlayerDlg.h"

#include "engine/MediaEngine.h"
#include "engine/Mp3Engine.h"
#include "playlist/Globals.h"
#include "playlist/PlayListBox.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <chrono>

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
    return m_pEngine ? m_engineKind : kNoEngine;
}

double CPlayerDlg::GetPosition() const {
    if (!m_pEngine && m_resumeId != 0)
        return m_resumePosition; // waiting at the remembered position
    return m_pEngine ? std::max(m_pEngine->Position(), 0.0) : 0.0;
}

double CPlayerDlg::GetDuration() const {
    const double d = m_pEngine ? std::max(m_pEngine->Duration(), 0.0) : 0.0;
    // An MP3 seek starts the track anew: its length stays known while that start runs.
    return d > 0 ? d : m_dSeekLength;
}

// ---- commands ------------------------------------------------------------------------------

void CPlayerDlg::OnPlay() {
    CPlayListBox* box = GetListBox();
    if (!box || Rows() == 0)
        return;
    // Paused, PLAY goes on where the track was paused, unless another row was chosen.
    int row = box->GetCurSel();
    if (m_bPaused && (row < 0 || row == g_nCurrentIndex)) {
        Resume();
        return;
    }
    // The focus row; without one the current track, or the first row when none was chosen.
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
    m_bPaused = false;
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
    const bool changed = mode != g_nPlayMode;
    g_nPlayMode = mode;
    if (changed) {
        ForgetNextTrack();
        QueueNextTrack();
    }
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
    if (!GetListBox() || row < 0 || row >= Rows())
        return;
    MarkCurrent(row, byOrder);
    // A remembered track goes on from where the last run left it.
    const double resume = TakeResumePosition(row);
    m_bPaused = false;
    StartPlayback(resume);
    g_bPlaying = 1;
    // The poll runs only while something plays; it stops itself once nothing does.
    if (!m_bExiting)
        SetTimer(kPollTimer, kPollMs);
    NotifyChange(Change::kState);
}

void CPlayerDlg::MarkCurrent(int row, bool byOrder) {
    CPlayListBox* box = GetListBox();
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
}

// ---- the next track ------------------------------------------------------------------------

namespace {

// The row of the entry `id`, looked for at `hint` first; -1 when it is gone.
int RowOfId(const CPlayListBox& box, uint64_t id, int hint) {
    if (box.Model().GetTrackId(hint) == id)
        return hint;
    for (int row = 0; row < Rows(); ++row)
        if (box.Model().GetTrackId(row) == id)
            return row;
    return -1;
}

// The first row after `current` (round the list) that names `path`; -1 when none does.
int RowOfPath(const std::string& path, int current) {
    const int n = Rows();
    for (int k = 1; k <= n; ++k) {
        const int row = ((current + k) % n + n) % n;
        if (g_arrPlayList[size_t(row)] == path)
            return row;
    }
    return -1;
}

} // namespace

void CPlayerDlg::QueueNextTrack() {
    // Each engine joins tracks of its own kind (MP3 to MP3, a framework file to a framework
    // file); any other next track has its engine made ahead near the end.
    CPlayListBox* box = GetListBox();
    const int n = Rows();
    if (!box || n == 0 || g_bPlaying != 1 || !m_pEngine || m_bStartPending || m_pEngine->Failed() ||
        m_next.id != 0)
        return;
    ChooseNextTrack();
    if (transport::IsMp3Path(m_next.path) == (m_engineKind == kMp3Engine))
        m_next.handedOver = m_pEngine->QueueNext(m_next.path);
}

void CPlayerDlg::ChooseNextTrack() {
    CPlayListBox* box = GetListBox();
    const int n = Rows();
    if (!box || n == 0)
        return;
    const int row = transport::StepIndex(g_nPlayMode, g_nCurrentIndex, n, true, m_draw,
                                         box->Model().IsCurrentRemoved());
    m_next = {box->Model().GetTrackId(row), row, g_arrPlayList[size_t(row)]};
}

void CPlayerDlg::ForgetNextTrack() {
    DropNextEngine();
    if (m_pEngine)
        m_pEngine->CancelNext();
    m_next = {};
}

void CPlayerDlg::PlayNextByOrder() {
    CPlayListBox* box = GetListBox();
    const int row = box && m_next.id != 0 ? RowOfId(*box, m_next.id, m_next.row) : -1;
    if (row >= 0 && PromoteNextEngine(row))
        return;
    if (row >= 0)
        PlayRow(row, true);
    else
        OnNext();
}

void CPlayerDlg::FollowTrackChange() {
    const int track = m_pEngine->PlayingTrack();
    if (track == m_nHeardTrack)
        return; // already followed
    m_nHeardTrack = track;
    // The track queued is the one chosen, unless a change of the rows came after the player
    // had started feeding it: then it is found by its path.
    const std::string path = m_pEngine->PlayingPath();
    CPlayListBox* box = GetListBox();
    int row =
        box && m_next.id != 0 && m_next.path == path ? RowOfId(*box, m_next.id, m_next.row) : -1;
    if (row < 0)
        row = RowOfPath(path, g_nCurrentIndex);
    m_next = {};
    if (box && row >= 0) {
        MarkCurrent(row, true);
        TakeResumePosition(row);
    } else {
        g_strCurrentFile = path; // its row went meanwhile
    }
    m_failedStarts.Clear();
    ResetDisplay();
    // The view reads the track heard before the ones before it are freed.
    if (!m_bPaused)
        m_spectrum.SetDecoder(m_pEngine->SpectrumSource());
    m_pEngine->ReleaseRetired();
    NotifyChange(Change::kState);
    QueueNextTrack();
}

void CPlayerDlg::OnRowsChanged() {
    // The row chosen may have gone or moved, and the order's next may be another now.
    ForgetNextTrack();
    QueueNextTrack();
}

// ---- engines -------------------------------------------------------------------------------

void CPlayerDlg::EngineMailbox::Post(uint32_t generation, CPlaybackEngine::Event event) {
    std::lock_guard<std::mutex> guard(lock);
    if (wnd)
        wnd->PostMessage(WM_ENGINE_EVENT, generation, static_cast<LPARAM>(event));
}

CPlaybackEngine::EventFn CPlayerDlg::EngineEvents() {
    std::shared_ptr<EngineMailbox> mailbox = m_mailbox;
    const uint32_t generation = ++m_nGeneration;
    return
        [mailbox, generation](CPlaybackEngine::Event event) { mailbox->Post(generation, event); };
}

std::unique_ptr<CPlaybackEngine> CPlayerDlg::MakeEngine(const std::string& path,
                                                        double startSeconds, bool paused,
                                                        Engine& kind, uint32_t& generation) {
    // Held from the start's first moment: nothing of it is heard before SetPaused(false).
    const COffThreadEngine::PausedStart hold(paused);
    std::unique_ptr<CPlaybackEngine> engine;
    if (transport::IsMp3Path(path)) {
        // A start inside the file lands on its sample through the file's frame index, which
        // is asked for the first time it is needed; until it is ready the decoder estimates.
        std::shared_ptr<const CFrameIndex> index;
        if (startSeconds > 0.0) {
            index = m_frameIndexes.Find(path);
            if (!index)
                m_frameIndexes.Request(path);
        }
        engine = std::make_unique<CMp3Engine>(path, m_nVolume, EngineEvents(), startSeconds,
                                              std::move(index));
        kind = kMp3Engine;
    } else {
        engine = std::make_unique<CMediaEngine>(path, m_nVolume, EngineEvents(), startSeconds);
        kind = kMediaEngine;
    }
    generation = m_nGeneration;
    return engine;
}

void CPlayerDlg::StartPlayback(double startSeconds) {
    m_nSeekOnStart = -1;
    DestroyEngines();
    m_pEngine =
        MakeEngine(g_strCurrentFile, startSeconds, m_bPaused, m_engineKind, m_nEngineGeneration);
    ApplyVolume();
    // The start runs on the engine's thread; it counts once its result is posted.
    m_bStartPending = true;
}

void CPlayerDlg::OnStartEnded() {
    m_bStartPending = false;
    m_failedStarts.Started(!m_pEngine->Failed());
    // The bars follow the decoder once there is one (and rest while paused).
    if (!m_bPaused)
        m_spectrum.SetDecoder(m_pEngine->SpectrumSource());
    // The track's length is known now (media control can seek in it).
    NotifyChange(Change::kState);
    QueueNextTrack();
    const int asked = m_nSeekOnStart;
    m_nSeekOnStart = -1;
    if (asked >= 0 && !m_pEngine->Failed() && GetDuration() > 0) {
        m_sldSeek.SetPos(asked);
        SeekToSlider();
    }
}

// ---- the next engine, made ahead -----------------------------------------------------------
//
// A track the playing engine does not hand over to (another kind of file) would start only at
// the end, and its whole start (a graph built, a stream connected, a sound font loaded) would be
// heard as silence. So once the playing track has less than kPrepareLeadSeconds left, the
// order's next track gets its engine at once, started paused (prerolled, its stream corked and
// filled), and at the end it is promoted and resumed. Only the slot's engine is ever heard.
// Resumed only at the end, a graph's start (its decoders made again, a stream connected) would
// still be heard as a silence of 35-85 ms: so in the playing track's last half second, the next
// engine is told the moment its last sample will be heard (HeardEnd) and starts itself for that
// moment (ResumeAt); the promotion then finds it playing. A pause drops it.

void CPlayerDlg::PrepareNextEngine() {
    if (g_bPlaying != 1 || m_bPaused || m_pNextEngine || !m_pEngine || m_bStartPending ||
        m_pEngine->Failed() || m_pEngine->Ended())
        return;
    const double length = m_pEngine->Duration();
    if (length <= 0.0 || length - m_pEngine->Position() > kPrepareLeadSeconds)
        return;
    if (m_next.id == 0)
        ChooseNextTrack();
    if (m_next.id == 0 || m_next.handedOver)
        return;
    m_pNextEngine =
        MakeEngine(m_next.path, 0.0, /*paused*/ true, m_nextEngineKind, m_nNextGeneration);
    m_nPreparedId = m_next.id;
    m_bNextAimed = false;
    m_aimEstimate.reset();
    AimNextEngine();
}

void CPlayerDlg::AimNextEngine() {
    using namespace std::chrono;
    if (g_bPlaying != 1 || m_bPaused || !m_pNextEngine || m_bNextAimed || !m_pEngine ||
        m_bStartPending || m_nPreparedId != m_next.id || m_pNextEngine->Failed())
        return;
    const auto end = m_pEngine->HeardEnd();
    if (!end) {
        // Not known yet (an MP3 without the encoder's count of samples knows it once its last
        // frame is read, 0.2-0.27 s before the end is heard): looked at again soon.
        SetTimer(kAimTimer, kAimRecheckMs);
        return;
    }
    const double left = duration<double>(*end - steady_clock::now()).count();
    if (left < kAimLeastSeconds)
        return;
    // Too early yet, or the next engine's start still under way: looked at again.
    if (left > kAimLeadSeconds) {
        SetTimer(kAimTimer, UINT(std::max(left - kAimLeadSeconds, 0.02) * 1000));
        return;
    }
    // A position answered for a moment from upstream of the sound output runs ahead of what
    // is heard, and a start timed from it would be heard over the playing track's end. So the
    // start is timed only once two answers taken apart name the same end; the later is taken.
    const bool agreed = m_aimEstimate &&
                        duration<double>(*end - *m_aimEstimate).count() < kAimAgreeSeconds &&
                        duration<double>(*m_aimEstimate - *end).count() < kAimAgreeSeconds;
    const steady_clock::time_point previous = m_aimEstimate.value_or(*end);
    m_aimEstimate = end;
    if (!agreed) {
        SetTimer(kAimTimer, kAimRecheckMs);
        return;
    }
    m_bNextAimed = m_pNextEngine->ResumeAt(std::max(*end, previous));
    if (!m_bNextAimed && m_pNextEngine->Starting())
        SetTimer(kAimTimer, 50);
}

bool CPlayerDlg::PromoteNextEngine(int row) {
    if (!m_pNextEngine)
        return false;
    // A failed start is made again the usual way, and counted then.
    if (m_nPreparedId != m_next.id || m_pNextEngine->Failed()) {
        DropNextEngine();
        return false;
    }
    std::unique_ptr<CPlaybackEngine> next = std::move(m_pNextEngine);
    next->SetPaused(false);
    DestroyEngines(); // the track that ended
    m_pEngine = std::move(next);
    m_engineKind = m_nextEngineKind;
    m_nEngineGeneration = m_nNextGeneration;
    // What PlayRow does for the row, but the start is the one made ahead.
    MarkCurrent(row, true);
    TakeResumePosition(row);
    m_bPaused = false;
    g_bPlaying = 1;
    ResetDisplay();
    ApplyVolume();
    m_bStartPending = true;
    if (m_pEngine->Starting())
        NotifyChange(Change::kState); // the rest when its start ends
    else
        OnStartEnded(); // its own event, still on the way, then finds nothing pending
    return true;
}

void CPlayerDlg::DropNextEngine() {
    m_bNextAimed = false;
    m_aimEstimate.reset();
    if (!m_pNextEngine)
        return;
    m_pNextEngine->Stop();
    m_reaper.Dispose(std::move(m_pNextEngine));
}

LRESULT CPlayerDlg::OnEngineEvent(WPARAM generation, LPARAM event) {
    // From an engine replaced meanwhile, or from the one made ahead (asked when promoted).
    if (!m_pEngine || generation != m_nEngineGeneration)
        return 0;
    switch (static_cast<CPlaybackEngine::Event>(event)) {
    case CPlaybackEngine::Event::kStarted:
    case CPlaybackEngine::Event::kStartFailed:
        if (m_bStartPending)
            OnStartEnded();
        break;
    case CPlaybackEngine::Event::kEnded:
        if (g_bPlaying == 1 && m_pEngine->Ended())
            PlayNextByOrder();
        break;
    case CPlaybackEngine::Event::kTrackChanged:
        FollowTrackChange();
        break;
    }
    return 0;
}

void CPlayerDlg::ApplyVolume() {
    // The slider keeps one scale whatever the engine; the first track gives it its range.
    if (!m_bVolumeRanged) {
        m_sldVolume.SetRange(0, transport::kVolumeMax, FALSE);
        m_bVolumeRanged = true;
    }
    if (m_sldVolume.GetPos() != m_nVolume)
        m_sldVolume.SetPos(m_nVolume);
    if (m_pEngine)
        m_pEngine->SetVolume(m_nVolume);
    if (m_pNextEngine)
        m_pNextEngine->SetVolume(m_nVolume);
}

void CPlayerDlg::DestroyEngines() {
    DropNextEngine();
    m_dSeekLength = 0.0;
    // Nothing queued outlives the engine; the next start chooses anew.
    m_next = {};
    m_nHeardTrack = 0;
    if (!m_pEngine)
        return;
    // The view stops reading the decoder before the engine frees it.
    m_spectrum.SetDecoder(nullptr);
    m_pEngine->Stop();
    m_reaper.Dispose(std::move(m_pEngine));
    m_engineKind = kNoEngine;
    m_bStartPending = false;
}

// ---- the poll ------------------------------------------------------------------------------

void CPlayerDlg::Poll() {
    if (g_bPlaying != 1) {
        KillTimer(kPollTimer); // stopped: nothing to follow until the next start
        return;
    }
    UpdateTimeText();
    if (m_bPaused)
        return; // held where it is: nothing advances or ends
    // The current track's start failed: it is skipped.
    if (m_failedStarts.Count() > 0 && !m_bStartPending) {
        if (m_failedStarts.ShouldStop(Rows()))
            OnStop();
        else
            OnNext();
        return;
    }
    if (m_pEngine) {
        const int v = transport::SeekPosition(GetPosition(), GetDuration());
        if (v != m_sldSeek.GetPos())
            m_sldSeek.SetPos(v);
    }
    if (TrackEnded())
        PlayNextByOrder();
    else if (!m_pNextEngine)
        PrepareNextEngine();
    else
        AimNextEngine();
}

bool CPlayerDlg::TrackEnded() {
    return m_pEngine && !m_bStartPending && m_pEngine->Ended();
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
    } else if (id == static_cast<WPARAM>(IDC_SEEK) && m_engineKind == kMediaEngine) {
        // The framework follows a drag as it goes; an MP3 track starts anew at each seek,
        // so it goes there once the drag ends (OnSliderMoved).
        SeekToSlider();
    }
    return 0;
}

LRESULT CPlayerDlg::OnSliderMoved(WPARAM id, LPARAM lParam) {
    // The release of a drag or click, and the keys (a new position, heard as a drag's).
    if (id == static_cast<WPARAM>(IDC_VOLUME) && m_sldVolume.GetPos() != m_nVolume)
        return OnSliderMoving(id, lParam);
    if (id == static_cast<WPARAM>(IDC_SEEK) && m_sldSeek.GetPos() != m_nSoughtPos)
        SeekToSlider();
    return 0;
}

void CPlayerDlg::SeekToSlider() {
    m_nSoughtPos = m_sldSeek.GetPos();
    if (GetDuration() <= 0 && m_bStartPending && g_bPlaying == 1) {
        // The track is still starting and its length unknown: the same place in it once
        // the start has made it known.
        m_nSeekOnStart = m_nSoughtPos;
        return;
    }
    // An unknown length counts as one second.
    const double d = GetDuration() > 0 ? GetDuration() : 1.0;
    SeekTo(m_nSoughtPos * d * 0.001);
}

void CPlayerDlg::SetVolume(int position) {
    m_sldVolume.SetPos(position);
    OnSliderMoving(IDC_VOLUME, 0);
}

void CPlayerDlg::Seek(int position) {
    m_sldSeek.SetPos(position);
    SeekToSlider();
}

// ---- pause and seeking ---------------------------------------------------------------------

void CPlayerDlg::Pause() {
    if (g_bPlaying != 1 || m_bPaused || !m_pEngine)
        return;
    m_bPaused = true;
    m_pEngine->SetPaused(true);
    // A next start timed for the end would be heard: made again after the resume.
    DropNextEngine();
    // The bars fall as after Stop; the time holds.
    m_spectrum.SetDecoder(nullptr);
    UpdateTimeText();
    NotifyChange(Change::kState);
}

void CPlayerDlg::Resume() {
    if (!m_bPaused)
        return;
    m_bPaused = false;
    if (m_pEngine) {
        m_pEngine->SetPaused(false);
        if (!m_bStartPending)
            m_spectrum.SetDecoder(m_pEngine->SpectrumSource());
    }
    NotifyChange(Change::kState);
}

void CPlayerDlg::PlayPause() {
    if (m_bPaused)
        Resume();
    else if (g_bPlaying == 1 && m_pEngine)
        Pause();
    else
        OnPlay();
}

bool CPlayerDlg::SeekTo(double seconds) {
    if (g_bPlaying != 1 || !m_pEngine)
        return false;
    seconds = std::max(seconds, 0.0);
    DropNextEngine(); // made again at the next poll when the track is still near its end
    const double d = GetDuration();
    if (d > 0 && seconds >= d) {
        // Past the end: the track ends as its end would, and the order goes on.
        OnNext();
        return true;
    }
    if (!m_pEngine->SeekInPlace(seconds)) {
        StartPlayback(seconds); // keeps the pause: the new engine starts held
        m_dSeekLength = d;
    }
    m_strTime = transport::FormatElapsed(static_cast<long long>(seconds));
    InvalidateRect(&m_rcTime);
    m_sldSeek.SetPos(transport::SeekPosition(seconds, d > 0 ? d : 1.0));
    m_nSoughtPos = m_sldSeek.GetPos();
    NotifyChange(Change::kSeeked);
    return true;
}

void CPlayerDlg::SeekBy(double seconds) {
    if (g_bPlaying == 1 && m_pEngine)
        SeekTo(GetPosition() + seconds);
}

void CPlayerDlg::OnSeekStart() {
    SeekTo(0.0);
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
