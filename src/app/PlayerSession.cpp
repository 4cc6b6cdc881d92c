// CPlayerDlg: the list and the current track kept between runs in session.m3u8 beside
// config.cfg. A start without files comes back to the list as it was left, the current
// track marked and the time showing where it stood, waiting: Play goes on from there.
#include "app/PlayerDlg.h"

#include "app/Session.h"
#include "playlist/Globals.h"
#include "playlist/PlayListBox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void CPlayerDlg::LoadSession() {
    CPlayListBox* box = GetListBox();
    if (!m_bSession || !box)
        return;
    const std::string path = SessionPath(g_strBaseDir);
    SessionCurrent current;
    std::string setAside;
    m_bLoadingSession = true; // the rows it brings are no change to write back
    const SessionRead read = ReadSession(
        path,
        [box](const std::string& file, const CPlayList::LineHook& takeLine) {
            return box->LoadM3U(file, takeLine);
        },
        current, &setAside);
    if (read != SessionRead::kLoaded && box->GetCount() > 0)
        box->ChangingRows([box] { box->Model().DeleteAll(); });
    m_bLoadingSession = false;

    if (read == SessionRead::kSetAside) {
        std::fprintf(stderr, "melodeck: %s could not be read; kept as %s, starting empty\n",
                     path.c_str(), setAside.c_str());
    } else if (read == SessionRead::kStuck) {
        // Written over, it would be lost: this run leaves it alone.
        std::fprintf(stderr, "melodeck: %s could not be read nor set aside (%s); not kept\n",
                     path.c_str(), std::strerror(errno));
        m_bSession = false;
    }
    if (read != SessionRead::kLoaded || current.index < 0 || current.index >= box->GetCount())
        return;

    // The track is marked as current (no row is selected), as it stood when the player ended.
    const int row = current.index;
    box->SetCurrentTrack(row);
    g_nCurrentIndex = row;
    g_strCurrentFile = g_arrPlayList[static_cast<size_t>(row)];
    m_resumeId = box->Model().GetTrackId(row);
    m_resumePosition = current.position;
    m_strTime = transport::FormatElapsed(static_cast<long long>(current.position));
    m_sldSeek.SetPos(transport::SeekPosition(current.position,
                                             std::atof(box->Model().GetTrackSeconds(row).c_str())));
    InvalidateRect(&m_rcTime);
}

double CPlayerDlg::TakeResumePosition(int row) {
    CPlayListBox* box = GetListBox();
    const bool same = m_resumeId != 0 && box && box->Model().GetTrackId(row) == m_resumeId;
    m_resumeId = 0;
    return same ? m_resumePosition : 0.0;
}

void CPlayerDlg::ScheduleSessionSave() {
    if (!m_bSession || m_bLoadingSession || m_bExiting || m_bSessionDue)
        return;
    // However many changes come meanwhile, one write a second later.
    m_bSessionDue = true;
    SetTimer(kSessionTimer, kSessionSaveMs);
}

void CPlayerDlg::SaveSession() {
    if (m_bSessionDue) {
        KillTimer(kSessionTimer);
        m_bSessionDue = false;
    }
    CPlayListBox* box = GetListBox();
    if (!m_bSession || !box)
        return;
    SessionCurrent current;
    current.index = box->GetCurrentTrack();
    if (g_bPlaying == 1 && GetEngine() != kNoEngine) {
        current.state = m_bPaused ? SessionCurrent::kPaused : SessionCurrent::kPlaying;
        current.position = GetPosition();
    } else if (m_resumeId != 0 && box->Model().GetTrackId(current.index) == m_resumeId) {
        current.state = SessionCurrent::kPaused; // still waiting where the last run left it
        current.position = m_resumePosition;
    }
    m_saver.Save(SessionPath(g_strBaseDir), FormatSession(box->Model(), current));
}
