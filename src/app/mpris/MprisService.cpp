/*
 * Puts the player on the session bus and keeps clients informed of its state. Start exports the
 * object, takes the name and then listens to the player; from there each reported change leads
 * through OnChange to a queued Announce, which compares a fresh Snapshot with the last announced
 * one and sends the differences. Row changes also start a timer that ends in AnnounceRows. The
 * reading methods look at the player and its list box directly, and fall back on the remembered id
 * and file when the current track has no row. QueueOpen stands apart and feeds files to the player
 * one call at a time.
 */
#include "app/mpris/MprisService.h"

#include "app/mpris/MprisPlayerAdaptor.h"
#include "app/mpris/MprisRootAdaptor.h"
#include "app/mpris/MprisRules.h"
#include "app/mpris/MprisTrackListAdaptor.h"
#include "app/mpris/OpenAdaptor.h"
#include "app/mpris/PropertiesAdaptor.h"
#include "playlist/PlayListBox.h"
#include "trackinfo/Mp3Info.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMetaObject>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace {

// These names go out as the first argument of PropertiesChanged and tell clients which interface
// the properties belong to.
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");

QDBusObjectPath TrackPath(uint64_t id) {
    return QDBusObjectPath(QString::fromStdString(mpris::TrackObjectPath(id)));
}

QString Utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Zero, negative and NaN durations all fail the comparison and give 0, which MetadataOf takes as
// an unknown length. 2.5 seconds gives 2500000.
long long Microseconds(double seconds) {
    return seconds > 0 ? std::llround(seconds * 1e6) : 0;
}

// How long after a change of the rows the new list goes out.
constexpr int kRowsAnnounceDelayMs = 200;

} // namespace

CMprisService::CMprisService(CPlayerDlg& player) : m_player(player) {
    m_rowsTimer.setSingleShot(true);
    m_rowsTimer.setInterval(kRowsAnnounceDelayMs);
    connect(&m_rowsTimer, &QTimer::timeout, this, &CMprisService::AnnounceRows);
    // Qt D-Bus can marshal these list types only once they are registered, so this comes before
    // Start exports anything.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    qDBusRegisterMetaType<QByteArrayList>();
}

CMprisService::~CMprisService() {
    // The listener captures this, so it is removed before the object goes. The player is held by
    // reference and must outlive the service.
    m_player.SetChangeListener({});
    if (!m_serving)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(mpris::kBusName));
    bus.unregisterObject(QString::fromLatin1(mpris::kObjectPath));
}

bool CMprisService::Start() {
    if (m_serving)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The adaptors must exist before registerObject, since ExportAdaptors exposes those attached
    // to the object.
    new CMprisRootAdaptor(this);
    m_playerAdaptor = new CMprisPlayerAdaptor(this);
    m_trackListAdaptor = new CMprisTrackListAdaptor(this);
    new COpenAdaptor(this);
    new CPropertiesAdaptor(this);
    if (!bus.registerObject(QString::fromLatin1(mpris::kObjectPath), this,
                            QDBusConnection::ExportAdaptors))
        return false;
    // The name comes after the object, so a client that sees the name appear finds something to
    // call. If the name is refused, the object is withdrawn again.
    if (!bus.registerService(QString::fromLatin1(mpris::kBusName))) {
        bus.unregisterObject(QString::fromLatin1(mpris::kObjectPath));
        return false;
    }
    m_serving = true;
    // The starting state is recorded before the listener is set, so the first Announce reports
    // only what changed since. Setting the listener last also means that no announcement runs
    // before both adaptor pointers are filled.
    m_announced = Take();
    m_player.SetChangeListener([this](CPlayerDlg::Change change) { OnChange(change); });
    return true;
}

// ---- what clients see ----------------------------------------------------------------------

bool CMprisService::HasRows() const {
    const CPlayListBox* box = m_player.GetListBox();
    return box && box->GetCount() > 0;
}

// IsPlaying stays true while a track is held, as PlaybackStatusOf relies on, so a paused track can
// be sought in.
bool CMprisService::CanSeek() const {
    return m_player.IsPlaying() && m_player.GetDuration() > 0;
}

double CMprisService::Volume() const {
    if (!m_player.HasVolumeRange())
        return 1.0;
    return mpris::VolumeFraction(m_player.GetVolume(), m_player.GetVolumeMin(),
                                 m_player.GetVolumeMax());
}

// The index alone is not enough, because rows may have moved or gone since the track started. If
// the player is on a.mp3 with index 3 and row 3 now holds b.mp3, the result is -1. Callers may use
// any other result as a valid row of a non-null list box.
int CMprisService::CurrentRow() const {
    const CPlayListBox* box = m_player.GetListBox();
    const std::string file = m_player.GetCurrentFile();
    const int row = m_player.GetCurrentIndex();
    if (!box || file.empty() || row < 0 || row >= box->GetCount())
        return -1;
    return box->GetTrackPath(row) == file ? row : -1;
}

void CMprisService::RememberCurrent() {
    const int row = CurrentRow();
    // Without a row the old id and file are kept on purpose: CurrentTrack needs them just then.
    if (row < 0)
        return;
    m_currentId = m_player.GetListBox()->Model().GetTrackId(row);
    m_currentFile = m_player.GetCurrentFile();
}

QDBusObjectPath CMprisService::CurrentTrack() const {
    const int row = CurrentRow();
    if (row >= 0)
        return TrackPath(m_player.GetListBox()->Model().GetTrackId(row));
    // The current file's row went (deleted while it plays): it keeps the id it had.
    const std::string file = m_player.GetCurrentFile();
    // The file must match the remembered one, or a file that was never seen in a row would be
    // given another track's id.
    if (!file.empty() && file == m_currentFile)
        return TrackPath(m_currentId);
    return QDBusObjectPath(QString::fromLatin1(mpris::NoTrackPath()));
}

QVariantMap CMprisService::CurrentMetadata() const {
    const int row = CurrentRow();
    if (row >= 0)
        return MetadataOfRow(row, true);
    // No row, but any id other than the NoTrack path means that m_currentId and m_currentFile
    // describe the current file. The row's title is gone, so only the tag can supply one, and the
    // length comes from the engine.
    const QDBusObjectPath id = CurrentTrack();
    if (id.path() == QLatin1String(mpris::NoTrackPath()))
        return QVariantMap();
    return MetadataOf(m_currentId, m_currentFile, std::string(),
                      Microseconds(m_player.GetDuration()), true);
}

QList<QDBusObjectPath> CMprisService::Tracks() const {
    QList<QDBusObjectPath> ids;
    const CPlayListBox* box = m_player.GetListBox();
    if (!box)
        return ids;
    ids.reserve(box->GetCount());
    for (int row = 0; row < box->GetCount(); ++row)
        ids.push_back(TrackPath(box->Model().GetTrackId(row)));
    return ids;
}

// Builds each row's path and compares it instead of parsing a number out of id, so a malformed or
// foreign path simply matches nothing.
int CMprisService::RowOfTrack(const QDBusObjectPath& id) const {
    const CPlayListBox* box = m_player.GetListBox();
    if (!box)
        return -1;
    for (int row = 0; row < box->GetCount(); ++row)
        if (TrackPath(box->Model().GetTrackId(row)) == id)
            return row;
    return -1;
}

QList<QVariantMap> CMprisService::TracksMetadata(const QList<QDBusObjectPath>& ids) const {
    QList<QVariantMap> list;
    const CPlayListBox* box = m_player.GetListBox();
    if (!box)
        return list;
    // The rows are indexed once, so a request for many ids does not walk the whole list for each
    // of them.
    std::unordered_map<std::string, int> rows;
    for (int row = 0; row < box->GetCount(); ++row)
        rows.emplace(mpris::TrackObjectPath(box->Model().GetTrackId(row)), row);
    // This may be -1, which equals no row, and then no tag is read.
    const int current = CurrentRow();
    for (const QDBusObjectPath& id : ids) {
        const auto it = rows.find(id.path().toStdString());
        if (it != rows.end())
            list.push_back(MetadataOfRow(it->second, it->second == current));
    }
    return list;
}

// The list box must exist and row must be valid; neither is checked here.
QVariantMap CMprisService::MetadataOfRow(int row, bool current) const {
    const CPlayList& model = m_player.GetListBox()->Model();
    // The row holds its length as text in whole seconds: "215" gives 215000000, while empty or
    // non-numeric text gives 0.
    long long length = std::atoll(model.GetTrackSeconds(row).c_str()) * 1000000LL;
    // A track without a length in its row (not MP3): the engine playing it may know.
    if (length <= 0 && current)
        length = Microseconds(m_player.GetDuration());
    return MetadataOf(model.GetTrackId(row), model.GetTrackPath(row), model.GetTrackTitle(row),
                      length, current);
}

QVariantMap CMprisService::MetadataOf(uint64_t id, const std::string& path,
                                      const std::string& title, long long lengthUs, bool readTag) {
    // A field without a value is left out of the map, not sent empty. The track id is the one
    // entry that is set in every case.
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackPath(id)));
    // An absolute path is encoded as a file URI. A path that is neither absolute nor contains
    // "://" gets no xesam:url.
    if (!path.empty() && path[0] == '/')
        m.insert(QStringLiteral("xesam:url"), QString::fromStdString(mpris::FileUri(path)));
    else if (path.find("://") != std::string::npos)
        m.insert(QStringLiteral("xesam:url"), Utf8(path)); // a list's URL, as written
    // Title, artist and album from the file's tag; a file without a tag title (and every
    // track but the current one) shows the row's title.
    std::string tagTitle, artist, album;
    CMp3Info info;
    // Reading the tag means opening the file, which is why readTag is limited to the current
    // track: a request for a long list would otherwise open every file in it.
    if (readTag && !path.empty() && info.Open(path, true)) {
        if (info.ReadTag()) {
            tagTitle = info.GetTitle();
            artist = info.GetArtist();
            album = info.GetAlbum();
        }
        info.Close();
    }
    const std::string shown = !tagTitle.empty() ? tagTitle : title;
    if (!shown.empty())
        m.insert(QStringLiteral("xesam:title"), Utf8(shown));
    // The artist is a list of strings in MPRIS metadata, even when there is just one.
    if (!artist.empty())
        m.insert(QStringLiteral("xesam:artist"), QStringList{Utf8(artist)});
    if (!album.empty())
        m.insert(QStringLiteral("xesam:album"), Utf8(album));
    if (lengthUs > 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(lengthUs));
    return m;
}

// While OpenFiles runs, window events and bus calls can re-enter this method. Such a nested call
// only queues its files and returns, before they are opened; the loop of the outermost call picks
// them up.
void CMprisService::QueueOpen(std::vector<std::string> files) {
    m_opens.push_back(std::move(files));
    if (m_opening)
        return; // the call adding files now takes these after its own
    m_opening = true;
    while (!m_opens.empty()) {
        // The entry is moved out and popped before OpenFiles, since nested calls may push to the
        // queue meanwhile.
        const std::vector<std::string> next = std::move(m_opens.front());
        m_opens.pop_front();
        m_player.OpenFiles(next);
    }
    m_opening = false;
}

// ---- announcing changes --------------------------------------------------------------------

CMprisService::Snapshot CMprisService::Take() {
    // Comes first, so that CurrentTrack below works from an up-to-date id.
    RememberCurrent();
    Snapshot s;
    s.playing = m_player.IsPlaying();
    s.paused = m_player.IsPaused();
    s.canSeek = CanSeek();
    s.mode = m_player.GetPlayMode();
    s.volume = Volume();
    s.track = CurrentTrack().path();
    s.file = m_player.GetCurrentFile();
    s.rows = HasRows();
    return s;
}

void CMprisService::OnChange(CPlayerDlg::Change change) {
    // Done at once and not left to Announce: the row could be deleted before the queued call runs,
    // and its id would be lost.
    RememberCurrent();
    // Not restarted by further changes: a list that keeps changing is still announced.
    if (change == CPlayerDlg::Change::kRows && !m_rowsTimer.isActive())
        m_rowsTimer.start();
    // A flag, not a count: several jumps before the next Announce produce one Seeked signal.
    if (change == CPlayerDlg::Change::kSeeked)
        m_seeked = true;
    // A command changes several things one after another: they go out together, once
    // its events have run.
    if (m_announcePosted)
        return;
    // The queued call runs only after control is back in the event loop. Until then the flag folds
    // further changes into it.
    m_announcePosted = true;
    QMetaObject::invokeMethod(this, &CMprisService::Announce, Qt::QueuedConnection);
}

void CMprisService::Announce() {
    // Both flags are cleared before the work starts, so a change that arrives from here on posts
    // its own announcement.
    m_announcePosted = false;
    const bool seeked = m_seeked;
    m_seeked = false;
    const Snapshot now = Take();
    // A reference, not a copy, so m_announced must not be overwritten until all the comparisons
    // are done.
    const Snapshot& was = m_announced;
    QVariantMap changed;
    if (now.playing != was.playing || now.paused != was.paused)
        changed.insert(QStringLiteral("PlaybackStatus"),
                       QString::fromStdString(mpris::PlaybackStatusOf(now.playing, now.paused)));
    if (now.canSeek != was.canSeek)
        changed.insert(QStringLiteral("CanSeek"), now.canSeek);
    // The translated values are compared, not the modes. Going from 1 to 2 changes Shuffle but
    // leaves LoopStatus at "Playlist", so only Shuffle is sent.
    if (mpris::LoopStatusOf(now.mode) != mpris::LoopStatusOf(was.mode))
        changed.insert(QStringLiteral("LoopStatus"),
                       QString::fromStdString(mpris::LoopStatusOf(now.mode)));
    if (mpris::ShuffleOf(now.mode) != mpris::ShuffleOf(was.mode))
        changed.insert(QStringLiteral("Shuffle"), mpris::ShuffleOf(now.mode));
    if (now.volume != was.volume)
        changed.insert(QStringLiteral("Volume"), now.volume);
    // Either part may change alone: the same file played from another row has a new id, and a file
    // without a row can follow another while the path stays at NoTrack.
    if (now.track != was.track || now.file != was.file)
        changed.insert(QStringLiteral("Metadata"), CurrentMetadata());
    if (now.rows != was.rows)
        for (const char* name : {"CanPlay", "CanGoNext", "CanGoPrevious"})
            changed.insert(QString::fromLatin1(name), now.rows);
    m_announced = now;
    if (!changed.isEmpty())
        SendPropertiesChanged(kPlayerInterface, changed, QStringList());
    // Sent after the properties, so that clients already know the new track when its position
    // arrives. The position is the one at sending time, not at the jump.
    if (seeked)
        emit m_playerAdaptor->Seeked(std::llround(m_player.GetPosition() * 1e6));
}

void CMprisService::AnnounceRows() {
    // The signal carries the ids themselves, so the PropertiesChanged that follows only names
    // Tracks as invalidated and does not send the list twice.
    emit m_trackListAdaptor->TrackListReplaced(Tracks(), CurrentTrack());
    SendPropertiesChanged(kTrackListInterface, QVariantMap(),
                          QStringList{QStringLiteral("Tracks")});
}

void CMprisService::SendPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated) {
    // Qt D-Bus does not emit this signal for adaptor properties by itself, so it is built by hand.
    // The arguments must keep this order: interface, changed values, invalidated names.
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(mpris::kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << interface << changed << invalidated;
    QDBusConnection::sessionBus().send(signal);
}
