/*
 * Turns property reads and method calls on the Player interface into calls on the player dialog,
 * which it reaches through the service. No player state is kept here, so a read gives what holds
 * at that moment. Writes and seeks first pass through the mpris functions, which pick the play
 * order, slider position or target time. The dialog counts in seconds and the bus in microseconds,
 * hence the factor 1e6 in both directions.
 */
#include "app/mpris/MprisPlayerAdaptor.h"

#include "app/mpris/MprisRules.h"
#include "app/mpris/MprisService.h"
#include "platform/file/InputLimits.h"

#include <QDBusError>
#include <cmath>

// The service is the Qt parent and deletes this adaptor along with itself; m_service is not owned.
CMprisPlayerAdaptor::CMprisPlayerAdaptor(CMprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString CMprisPlayerAdaptor::PlaybackStatus() const {
    const CPlayerDlg& player = m_service->Player();
    return QString::fromStdString(mpris::PlaybackStatusOf(player.IsPlaying(), player.IsPaused()));
}

QString CMprisPlayerAdaptor::LoopStatus() const {
    return QString::fromStdString(mpris::LoopStatusOf(m_service->Player().GetPlayMode()));
}

void CMprisPlayerAdaptor::SetLoopStatus(const QString& status) {
    CPlayerDlg& player = m_service->Player();
    // An unknown status gives -1 and changes nothing. The present order goes in too, so that
    // "Playlist" set during random play keeps it random.
    const int mode = mpris::ModeForLoopStatus(status.toStdString(), player.GetPlayMode());
    if (mode >= 0)
        player.SetPlayMode(mode);
}

bool CMprisPlayerAdaptor::Shuffle() const {
    return mpris::ShuffleOf(m_service->Player().GetPlayMode());
}

void CMprisPlayerAdaptor::SetShuffle(bool shuffle) {
    CPlayerDlg& player = m_service->Player();
    player.SetPlayMode(mpris::ModeForShuffle(shuffle, player.GetPlayMode()));
}

QVariantMap CMprisPlayerAdaptor::Metadata() const {
    return m_service->CurrentMetadata();
}

double CMprisPlayerAdaptor::Volume() const {
    return m_service->Volume();
}

void CMprisPlayerAdaptor::SetVolume(double volume) {
    CPlayerDlg& player = m_service->Player();
    // Without a range there are no limits to map the fraction onto.
    if (!player.HasVolumeRange())
        return;
    player.SetVolume(mpris::VolumePosition(volume, player.GetVolumeMin(), player.GetVolumeMax()));
}

qlonglong CMprisPlayerAdaptor::Position() const {
    return std::llround(m_service->Player().GetPosition() * 1e6);
}

// CanGoNext, CanGoPrevious, CanPlay and CanPause all read this, so they share one answer.
bool CMprisPlayerAdaptor::HasRows() const {
    return m_service->HasRows();
}

bool CMprisPlayerAdaptor::CanSeek() const {
    return m_service->CanSeek();
}

void CMprisPlayerAdaptor::Next() {
    m_service->Player().OnNext();
}

void CMprisPlayerAdaptor::Previous() {
    m_service->Player().OnPrev();
}

void CMprisPlayerAdaptor::Pause() {
    m_service->Player().Pause();
}

void CMprisPlayerAdaptor::PlayPause() {
    m_service->Player().PlayPause();
}

void CMprisPlayerAdaptor::Seek(qlonglong offset) {
    CPlayerDlg& player = m_service->Player();
    if (!m_service->CanSeek())
        return;
    const long long target = mpris::SeekTargetUs(std::llround(player.GetPosition() * 1e6), offset,
                                                 std::llround(player.GetDuration() * 1e6));
    // kIgnore is negative too and falls through both branches. At 190 s of a 200 s track, an
    // offset of 15000000 gives kNext.
    if (target == mpris::kNext)
        player.OnNext();
    else if (target >= 0)
        player.SeekTo(double(target) / 1e6);
}

void CMprisPlayerAdaptor::SetPosition(const QDBusObjectPath& track, qlonglong position) {
    CPlayerDlg& player = m_service->Player();
    if (!m_service->CanSeek())
        return;
    // The track is compared because the client may have meant one that has since been replaced. A
    // position equal to the length still passes.
    const long long target = mpris::SetPositionTargetUs(
        track == m_service->CurrentTrack(), position, std::llround(player.GetDuration() * 1e6));
    if (target >= 0)
        player.SeekTo(double(target) / 1e6);
}

void CMprisPlayerAdaptor::Stop() {
    m_service->Player().OnStop();
}

void CMprisPlayerAdaptor::Play() {
    // Play while playing has no effect (the PLAY button restarts the track; this does not).
    CPlayerDlg& player = m_service->Player();
    if (player.IsPaused())
        player.Resume();
    else if (!player.IsPlaying())
        player.OnPlay();
}

void CMprisPlayerAdaptor::OpenUri(const QString& uri) {
    // A URI longer than the longest path's is refused before it is looked at.
    std::string path;
    const bool tooLong = size_t(uri.size()) > inputlimits::kMaxUriBytes;
    // An over-long URI is never decoded. LocalPathOfUri writes path only on success, so in the
    // error reply a non-empty path means one that decoded but is too long.
    if (tooLong || !mpris::LocalPathOfUri(uri.toStdString(), &path) ||
        path.size() > inputlimits::kMaxPathBytes) {
        // The call's context is the object's, not its adaptor's.
        if (m_service->calledFromDBus())
            m_service->sendErrorReply(
                QDBusError::InvalidArgs,
                tooLong || !path.empty()
                    ? QStringLiteral("The URI is longer than any path that opens")
                    : QStringLiteral("Only file:// URIs of this machine open here"));
        return;
    }
    m_service->QueueOpen({path});
}
