// CPlayerDlg (template 102): the main window. A borderless 362 x 186 window that looks
// entirely like its skin: background 129, the skin buttons and sliders, the elapsed time
// in large red figures and the spectrum view in the display panel. It creates the playlist
// window below itself, runs the player (which engine plays what, when, in which order),
// owns the tray icon and menu 157, and ends the program with its fade-out.
//
// The code is split along its seams:
//   PlayerDlg.cpp        creation, initialisation, layout, painting, fades, dragging
//   PlayerTransport.cpp  play, stop, next, previous, the one-second poll, the sliders,
//                        dropped files and the command line
//   PlayerTray.cpp       the tray icon, menu 157, always on top, the playlist toggle,
//                        minimise, exit and about
//   PlayerSession.cpp    the list and the current track kept between runs (session.m3u8)
//
// Every command is a plain method and also a WM_COMMAND with its id (res/ResourceIds.h),
// and the state the commands change is readable, for whatever drives the player from
// outside (the media-control service listens for changes). Only the user-interface thread
// touches it.
#pragma once

#include "app/TransportRules.h"
#include "engine/EngineReaper.h"
#include "engine/FrameIndexCache.h"
#include "engine/PlaybackEngine.h"
#include "platform/file/FileSaver.h"
#include "platform/ui/Platform.h"
#include "platform/ui/TrayIcon.h"
#include "skin/SkinButton.h"
#include "skin/SkinFade.h"
#include "skin/SkinSlider.h"
#include "spectrum/SpectrumView.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CPlayListDlg;
class CPlayListBox;

// An engine's event, posted from its thread: wParam = the generation of the engine that
// sent it, lParam = the CPlaybackEngine::Event.
constexpr UINT WM_ENGINE_EVENT = WM_USER + 20;

class CPlayerDlg : public CDialog {
  public:
    static constexpr UINT_PTR kPollTimer = 0;
    static constexpr UINT_PTR kFadeInTimer = 1;
    static constexpr UINT_PTR kFadeOutTimer = 2;
    static constexpr UINT_PTR kSessionTimer = 3;
    static constexpr UINT_PTR kAimTimer = 4; // the next engine's start, timed (AimNextEngine)
    static constexpr UINT kPollMs = 1000;
    static constexpr UINT kFadeMs = skinfade::kStepMs;
    static constexpr UINT kSessionSaveMs = 1000; // rows changed: written at most this often
    static constexpr int kWidth = 362, kHeight = 186;
    static constexpr int kFadeInOpacity = skinfade::kShownOpacity;

    CPlayerDlg();
    ~CPlayerDlg() override;

    // The tracks named on the command line, added once the window is initialised (the
    // first one plays). Set before DoModal.
    void SetCommandLineFiles(std::vector<std::string> files) { m_commandLine = std::move(files); }
    // Keeps the list between runs in session.m3u8 beside config.cfg: loaded once the window
    // is initialised (before the command line's files), written at exit and after changes
    // of the rows. Off unless set before DoModal.
    void UseSession(bool use) { m_bSession = use; }
    // Work that may wait until the main window's map request has gone to the display (the
    // media framework's start-up), run once then, before the playlist window is built and
    // before the command line's files are added. Set before DoModal.
    void SetAfterMapRequest(std::function<void()> work) { m_afterMapRequest = std::move(work); }
    // The position the remembered current track resumes from when it is next played (-1:
    // none). It holds from the session's load until any track starts; PlayRow takes it.
    double GetResumePosition() const { return m_resumeId != 0 ? m_resumePosition : -1.0; }

    // ---- commands (also WM_COMMAND with their ids) -----------------------------------------
    void OnPlay();              // 1007, WM_PLAYLIST_PLAY
    void OnStop();              // 1008
    void OnNext();              // 1002
    void OnPrev();              // 1006
    void SetPlayMode(int mode); // 32777 (0), 32776 (1), 32775 (2)
    void OnTopMost();           // 32787
    void OnShowPlayList();      // 32793
    void OnMinimize();          // 1004
    void OnExit();              // 1000
    void OnAbout();             // 32788
    // The volume as the volume slider would set it (clamped to the slider's range).
    void SetVolume(int position);
    // The random order's draws (seeded once per run by default); tests give their own.
    void SetRandomDraw(std::function<int()> draw) { m_draw = std::move(draw); }
    // The seek slider's position 0..1000, as clicking it there would.
    void Seek(int position);
    // Pause and seeking (also WM_COMMAND: Space 32802, Right 32803, Left 32804, Home 32805).
    // Pause silences the playing track where it is and holds its time; Resume goes on from
    // that sample. PlayPause pauses a playing track, resumes a paused one and otherwise
    // plays as PLAY does.
    void Pause();
    void Resume();
    void PlayPause();
    // Moves the playing (or paused) track to `seconds` (clamped at 0; at or past the end it
    // ends as its end would). False when nothing plays.
    bool SeekTo(double seconds);
    void OnSeekForward() { SeekBy(kSeekStepSeconds); }
    void OnSeekBack() { SeekBy(-kSeekStepSeconds); }
    void OnSeekStart();
    static constexpr double kSeekStepSeconds = 5.0;
    // Adds files as a drop on the window does; list files are loaded as lists.
    void AddFiles(const std::vector<std::string>& paths);
    // Appends files as the command line does (any file; lists loaded as lists) and plays
    // the first of them.
    void OpenFiles(const std::vector<std::string>& paths);
    // Shows both windows, as the tray icon does, and brings the main window to the front.
    void Raise();

    // What may have changed: the player's state (the current track, playing or not, the
    // volume, the play order, paused or not), the playlist's rows (once per command that
    // changed them), or a jump of the playing position (a seek; not the position's steady
    // advance). The listener runs inside the command; it must not call back into the window.
    enum class Change { kState, kRows, kSeeked };
    void SetChangeListener(std::function<void(Change)> listener) {
        m_changeListener = std::move(listener);
    }

    // ---- state ----------------------------------------------------------------------------
    // Playing covers paused: a paused track is still the one playing, held where it is.
    bool IsPlaying() const;
    bool IsPaused() const { return m_bPaused; }
    int GetCurrentIndex() const;
    std::string GetCurrentFile() const;
    int GetPlayMode() const;
    int GetTopMost() const { return m_nTopMost; }
    bool IsPlayListShown() const { return m_bShowPlayList == 1; }
    int GetVolume() const { return m_sldVolume.GetPos(); }
    int GetVolumeMin() const { return m_sldVolume.GetRangeMin(); }
    int GetVolumeMax() const { return m_sldVolume.GetRangeMax(); }
    // False until the first track gave the volume slider its range, 0..65535 for every
    // engine (a linear factor of full level).
    bool HasVolumeRange() const { return m_bVolumeRanged; }
    // The volume every track is played at, on the slider's scale.
    int GetTrackVolume() const { return m_nVolume; }
    // The playing engine's position and the track's length in seconds (0 without an
    // engine, while it is still starting, or when it cannot tell).
    double GetPosition() const;
    double GetDuration() const;
    int GetSeekPos() const { return m_sldSeek.GetPos(); }
    const std::string& GetTimeText() const { return m_strTime; }
    // Which engine plays now: none, the MP3 engine or the media framework.
    enum Engine { kNoEngine, kMp3Engine, kMediaEngine };
    Engine GetEngine() const;
    // The current engine's start is still under way (a framework track's graph is being
    // built); its result is posted to the window.
    bool IsStarting() const { return m_bStartPending; }
    // Failed starts in a row so far.
    int GetFailedStarts() const { return m_failedStarts.Count(); }
    CPlayListDlg* GetPlayListDlg() const { return m_pPlayListDlg; }
    CPlayListBox* GetListBox() const;
    const CSpectrumView& GetSpectrum() const { return m_spectrum; }
    int GetFadeStep() const { return m_nFadeStep; }

    // Steps 2 to 7 of showing menu 157 (load, toolbar icons, the three kinds of marks) into
    // `menu`, for the three places it opens from.
    enum MenuSource { kFromMenuButton, kFromRightClick, kFromTray };
    void PrepareMainMenu(CMenuKit& menu, MenuSource source) const;

  protected:
    // PlayerDlg.cpp
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void DoDataExchange() override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnTimer(UINT_PTR id) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    void OnSize(UINT type, int cx, int cy) override;
    // Enter and Escape never close the main window; the window manager's close (Alt+F4)
    // does what the close button does.
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override { OnExit(); }
    // PlayerTransport.cpp
    void OnDropFiles(HDROP drop) override;
    // PlayerTray.cpp
    void OnRButtonDown(UINT flags, CPoint p) override;

  private:
    // PlayerDlg.cpp
    void MapCommands();
    void LayoutSkinControls();
    void PlaceWindow();
    void CreatePlayListWindow();
    void CreateSpectrumView();
    void DrawTimeText(CDC& dc);
    void FadeIn();
    void FadeOut();

    // PlayerTransport.cpp
    // A new engine for the current file, playing from `startSeconds` (paused there when
    // the player is paused).
    void StartPlayback(double startSeconds = 0.0);
    // An engine for `path` at the player's volume, held paused from its start when `paused`;
    // its kind and the generation its events carry go to `kind` and `generation`.
    std::unique_ptr<CPlaybackEngine> MakeEngine(const std::string& path, double startSeconds,
                                                bool paused, Engine& kind, uint32_t& generation);
    // The slot's engine has started (or failed to): counted, followed, its next queued.
    void OnStartEnded();
    // The next track's engine made ahead near the end of the playing one, started paused
    // (when the playing engine does not hand over to it), promoted into the slot at the end
    // and resumed, or dropped (to the reaper) when anything it was chosen from changes.
    void PrepareNextEngine();
    bool PromoteNextEngine(int row); // false: none ready for `row`, start it as before
    void DropNextEngine();
    // Shortly before the end, times the next engine's start for the moment the playing track's
    // last sample is heard, when both engines can (else it is resumed at the end).
    void AimNextEngine();
    void SeekBy(double seconds);
    // Seeks to where the seek slider now stands.
    void SeekToSlider();
    // Silences the engine and hands it to the reaper; the window never waits for it.
    void DestroyEngines();
    CPlaybackEngine::EventFn EngineEvents();
    LRESULT OnEngineEvent(WPARAM generation, LPARAM event);
    void ApplyVolume();
    void Step(bool forward);
    // Plays `row`: chosen by the user (the selection goes to it) or started by the play
    // order (`byOrder`: the selection follows only from the row that played before).
    void PlayRow(int row, bool byOrder);
    // Makes `row` the current track (mark, selection as PlayRow says, the globals).
    void MarkCurrent(int row, bool byOrder);
    // The gapless hand-over: the row the order plays next is chosen now (a random draw is
    // kept for the end) and, for an MP3 engine, queued into the playing stream. Forgotten
    // when anything it was chosen from changes.
    void QueueNextTrack();
    void ChooseNextTrack(); // m_next: the order's next row
    void ForgetNextTrack();
    // The track's end: the row chosen for the hand-over, else the order's next.
    void PlayNextByOrder();
    // The engine's stream has gone on to a queued track: the window follows it.
    void FollowTrackChange();
    void OnRowsChanged();
    void Poll();
    bool TrackEnded();
    void UpdateTimeText();
    void ResetDisplay();
    LRESULT OnSliderMoving(WPARAM id, LPARAM);
    LRESULT OnSliderMoved(WPARAM id, LPARAM);
    LRESULT OnPlayListPlay(WPARAM, LPARAM);
    void AddCommandLine();

    // PlayerSession.cpp
    void LoadSession();
    void SaveSession();
    void ScheduleSessionSave();
    // The position to start `row` at: the remembered one when row is the remembered track,
    // else 0. Either way nothing is pending afterwards.
    double TakeResumePosition(int row);

    // PlayerTray.cpp
    void AddTrayIcon();
    void RemoveTrayIcon();
    LRESULT OnTrayNotify(WPARAM, LPARAM lParam);
    void ShowMainMenu(MenuSource source, CPoint at);
    void OnMenuButton();
    void ToggleFromTray();
    void ShowBothWindows();
    void ShowAgain(CWnd* wnd);
    void OnModeRepeatOne() { SetPlayMode(transport::kRepeatOne); }
    void OnModeSequential() { SetPlayMode(transport::kSequential); }
    void OnModeRandom() { SetPlayMode(transport::kRandom); }
    void OnEq() {}
    void SaveSettings();
    void RestoreFromMinimized();

    // Members, in the order the window's design lists them.
    int m_nTopMost = 0;
    CMenuKit m_menu;
    NOTIFYICONDATA m_nid;
    std::string m_strTime = "00:00";
    CRect m_rcTime{8, 113, 98, 147};
    CRect m_rcWindow;
    CPlayListDlg* m_pPlayListDlg = nullptr;
    int m_nFadeStep = 0;
    CSkinButton m_btnList;
    CStatic m_stcDisplay;
    CSkinSlider m_sldVolume;
    CSkinSlider m_sldSeek;
    CSkinButton m_btnEQ;
    CSkinButton m_btnStop;
    CSkinButton m_btnPrev;
    CSkinButton m_btnPlay;
    CSkinButton m_btnMenu;
    CSkinButton m_btnNext;
    CSkinButton m_btnBox;
    CSkinButton m_btnMin;
    CSkinButton m_btnClose;
    CSpectrumView m_spectrum;
    HACCEL m_hAccel = nullptr;
    HICON m_hIcon = nullptr;
    int m_bShowPlayList = 1;

    // Beyond the design's members.
    // The one engine slot: the engine of the current track, or null. Replaced engines go to
    // the reaper, which tears them down on its own thread (and at the end waits a bounded
    // time for them, before the media framework is shut down).
    CEngineReaper m_reaper;
    // Frame indexes of the MP3 files sought in, built on the cache's own thread.
    CFrameIndexCache m_frameIndexes;
    bool m_bPaused = false;  // the current track is held where it was paused
    int m_nSoughtPos = -1;   // the seek slider's position last sought to
    int m_nSeekOnStart = -1; // a slider position asked before the starting track's length was known
    std::unique_ptr<CPlaybackEngine> m_pEngine;
    Engine m_engineKind = kNoEngine;
    // Counts the engines made; the slot's engine's events carry m_nEngineGeneration, and any
    // other (replaced, or made ahead and not yet promoted) is not listened to.
    uint32_t m_nGeneration = 0;
    uint32_t m_nEngineGeneration = 0;
    bool m_bStartPending = false; // the engine's start is still under way
    double m_dSeekLength = 0.0;   // the track's length across a seek's new start
    // The row the order plays next, chosen (and for MP3 queued) while the track plays; id 0:
    // none chosen.
    struct NextTrack {
        uint64_t id = 0;
        int row = -1;
        std::string path;
        bool handedOver = false; // queued into the playing engine's stream
    };
    NextTrack m_next;
    // The engine made ahead for the next track (entry m_nPreparedId), paused; null: none.
    static constexpr double kPrepareLeadSeconds = 3.0; // covers the slowest start
    std::unique_ptr<CPlaybackEngine> m_pNextEngine;
    Engine m_nextEngineKind = kNoEngine;
    uint32_t m_nNextGeneration = 0;
    uint64_t m_nPreparedId = 0;
    bool m_bNextAimed = false; // m_pNextEngine's start is timed
    // The start is timed this long before the end: a graph's start (a few tens of ms) fits.
    static constexpr double kAimLeadSeconds = 0.5;
    static constexpr double kAimLeastSeconds = 0.2;   // closer to the end: resumed at the end
    static constexpr double kAimAgreeSeconds = 0.015; // two ends named alike
    static constexpr UINT kAimRecheckMs = 30;
    // The end the playing engine named at the last look, not yet agreed by another
    std::optional<std::chrono::steady_clock::time_point> m_aimEstimate;
    int m_nHeardTrack = 0; // the engine's PlayingTrack() the window shows
    // How engines' threads reach this window; detached before the window goes.
    struct EngineMailbox {
        std::mutex lock;
        CWnd* wnd = nullptr;
        void Post(uint32_t generation, CPlaybackEngine::Event event);
    };
    std::shared_ptr<EngineMailbox> m_mailbox = std::make_shared<EngineMailbox>();
    std::vector<std::string> m_commandLine;
    std::function<void()> m_afterMapRequest;
    transport::FailedStarts m_failedStarts;
    bool m_bTrayAdded = false;
    bool m_bMinimized = false; // minimised by MIN where no tray exists
    bool m_bExiting = false;
    int m_nVolume = transport::kVolumeMax; // every track's volume, on the slider's scale
    std::function<int()> m_draw = transport::RandomDraw();
    CFont m_timeFont; // Impact, made at the first paint
    bool m_bVolumeRanged = false;
    bool m_bSession = false;        // session.m3u8 read at start and written
    bool m_bSessionDue = false;     // a write waits for kSessionTimer
    bool m_bLoadingSession = false; // the rows coming are the file's own
    // config.cfg and session.m3u8 are written here, off the window's thread; its
    // destructor, after the window has gone, waits for the last of them.
    CFileSaver m_saver{[](const std::string& path, int error) {
        if (error != 0)
            std::fprintf(stderr, "melodeck: cannot write %s: %s\n", path.c_str(),
                         std::strerror(error));
    }};
    uint64_t m_resumeId = 0; // the remembered track's row id (0: nothing pending)
    double m_resumePosition = 0.0;
    std::function<void(Change)> m_changeListener;
    void NotifyChange(Change change) {
        if (m_changeListener)
            m_changeListener(change);
    }
};
