/*
 * Wraps a media graph behind calls that answer with a plain bool or a number. CreateGraph has to
 * come first, since it fills the interface pointers the other methods work through; RenderFile
 * then loads a file into the graph, and the transport, seek, volume and queue calls act on it.
 * Each method checks the pointers it needs, so a call made too early or after ReleaseAll fails
 * quietly instead of crashing.
 */
#include "engine/MediaPlayer.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Takes the pointer by reference so that it can be nulled after the release; a second ReleaseAll,
// such as the destructor's, then finds nothing to release twice.
template <class T> void ReleaseIfHeld(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

} // namespace

CMediaPlayer::CMediaPlayer()
    : m_pBasicAudio(nullptr), m_pMediaSeeking(nullptr), m_pMediaEvent(nullptr),
      m_pMediaQueue(nullptr), m_pMediaControl(nullptr), m_pGraphBuilder(nullptr) {}

CMediaPlayer::~CMediaPlayer() {
    // A virtual call in a destructor runs this class's version, so an override in a derived class
    // is not reached from here.
    ReleaseAll();
}

void CMediaPlayer::ReleaseAll() {
    ReleaseIfHeld(m_pMediaControl);
    ReleaseIfHeld(m_pMediaEvent);
    ReleaseIfHeld(m_pMediaQueue);
    ReleaseIfHeld(m_pMediaSeeking);
    ReleaseIfHeld(m_pBasicAudio);
    ReleaseIfHeld(m_pGraphBuilder);
}

// A false result can leave the graph and some interfaces held, for instance when only the audio
// query fails. Another attempt is then refused until ReleaseAll has run.
bool CMediaPlayer::CreateGraph() {
    if (m_pGraphBuilder)
        return false;
    m_pGraphBuilder = media::CreateFilterGraph();
    if (!m_pGraphBuilder)
        return false;
    // Only the last answer decides the result; the others leave their pointer null on failure.
    media::QueryAs(m_pGraphBuilder, media::Iid::MediaControl, &m_pMediaControl);
    media::QueryAs(m_pGraphBuilder, media::Iid::MediaEvent, &m_pMediaEvent);
    media::QueryAs(m_pGraphBuilder, media::Iid::MediaQueue, &m_pMediaQueue);
    media::QueryAs(m_pGraphBuilder, media::Iid::MediaSeeking, &m_pMediaSeeking);
    return media::QueryAs(m_pGraphBuilder, media::Iid::BasicAudio, &m_pBasicAudio);
}

bool CMediaPlayer::RenderFile(const char* path) {
    if (!m_pGraphBuilder || !path)
        return false;
    // Only a path the system could never open is refused; long paths are passed whole.
    if (std::strlen(path) + 1 > static_cast<size_t>(kMaxPath))
        return false;
    return m_pGraphBuilder->RenderFile(path);
}

// A query that fails or times out gives false whatever state is asked for, so IsRunning, IsPaused
// and IsStopped can all be false at once.
bool CMediaPlayer::QueryState(media::FilterState want) {
    if (!m_pGraphBuilder || !m_pMediaControl)
        return false;
    // A state still changing counts: only the state it reports decides.
    media::FilterState state = media::FilterState::Stopped;
    return m_pMediaControl->GetState(kStateTimeoutMs, &state) && state == want;
}

bool CMediaPlayer::IsRunning() {
    return QueryState(media::FilterState::Running);
}

bool CMediaPlayer::IsStopped() {
    return QueryState(media::FilterState::Stopped);
}

bool CMediaPlayer::Play() {
    if (!m_pGraphBuilder || !m_pMediaControl)
        return false;
    // False here may also mean that the state could not be read; Run is then still issued.
    if (IsRunning())
        return true;
    return m_pMediaControl->Run();
}

bool CMediaPlayer::Stop() {
    if (!m_pGraphBuilder || !m_pMediaControl)
        return false;
    if (IsStopped())
        return true;
    return m_pMediaControl->Stop();
}

bool CMediaPlayer::IsPaused() {
    return QueryState(media::FilterState::Paused);
}

bool CMediaPlayer::Pause() {
    if (!m_pGraphBuilder || !m_pMediaControl)
        return false;
    if (IsPaused())
        return true;
    return m_pMediaControl->Pause();
}

bool CMediaPlayer::PlayAt(int64_t atNs) {
    return m_pGraphBuilder && m_pMediaControl && m_pMediaControl->RunAt(atNs);
}

bool CMediaPlayer::GetCurrentPosition(double& seconds) {
    if (!m_pMediaSeeking)
        return false;
    int64_t units = 0;
    if (!m_pMediaSeeking->GetCurrentPosition(&units))
        return false;
    // One unit is 100 ns: 25000000 units give 2.5 seconds.
    seconds = units * 1e-7;
    return true;
}

bool CMediaPlayer::GetDuration(double& seconds) {
    if (!m_pMediaSeeking)
        return false;
    int64_t units = 0;
    if (!m_pMediaSeeking->GetDuration(&units))
        return false;
    seconds = units * 1e-7;
    return true;
}

bool CMediaPlayer::SetCurrentPosition(double seconds) {
    if (!m_pMediaSeeking)
        return false;
    // A position no graph could reach (not a number, or past what 100 ns units hold in
    // nanoseconds) is refused rather than converted with an undefined result.
    const double units = std::trunc(seconds * 10000000);
    // Written as a negated <= because a comparison with NaN is false, so NaN is refused too.
    // Negative values within the limit pass on to the graph.
    if (!(std::fabs(units) <= double(INT64_MAX / 100)))
        return false;
    int64_t current = static_cast<int64_t>(units);
    // Only the current position is set: the null stop position goes with the NoPositioning flag.
    return m_pMediaSeeking->SetPositions(
        &current, media::AM_SEEKING_AbsolutePositioning | media::AM_SEEKING_SeekToKeyFrame, nullptr,
        media::AM_SEEKING_NoPositioning);
}

bool CMediaPlayer::SetVolume(long volume) {
    if (!m_pBasicAudio)
        return false;
    return m_pBasicAudio->put_Volume(volume);
}

// 0 is also full level, so a caller cannot tell a failure from full volume.
long CMediaPlayer::GetVolume() {
    if (!m_pBasicAudio)
        return 0;
    long volume = 0;
    m_pBasicAudio->get_Volume(&volume); // the preset 0 stands when the call fails
    return volume;
}

bool CMediaPlayer::SetEndCallback(std::function<void()> onEnd) {
    if (!m_pMediaEvent)
        return false;
    m_pMediaEvent->SetEndCallback(std::move(onEnd));
    return true;
}

// Applies the same length limit as RenderFile.
bool CMediaPlayer::QueueNext(const char* path) {
    if (!m_pMediaQueue || !path || std::strlen(path) + 1 > static_cast<size_t>(kMaxPath))
        return false;
    return m_pMediaQueue->QueueNext(path);
}

void CMediaPlayer::CancelNext() {
    if (m_pMediaQueue)
        m_pMediaQueue->CancelNext();
}

bool CMediaPlayer::SetTrackCallback(std::function<void(const std::string&)> onTrack) {
    if (!m_pMediaQueue)
        return false;
    m_pMediaQueue->SetTrackCallback(std::move(onTrack));
    return true;
}
