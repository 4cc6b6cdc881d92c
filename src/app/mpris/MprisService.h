// CMprisService: the player on the session bus as a media player (MPRIS 2), so that media
// keys, desktop sound applets, phone remotes and playerctl drive it, and the receiver of
// files that a second start hands over.
//
// One object, /org/mpris/MediaPlayer2, under the name org.mpris.MediaPlayer2.melodeck,
// with four interfaces, each an adaptor of its own: org.mpris.MediaPlayer2 (RootAdaptor),
// ...Player (PlayerAdaptor), ...TrackList (TrackListAdaptor) and io.github.melodeck.Open
// (OpenAdaptor); their properties are read and set through PropertiesAdaptor. Calls arrive on the
// user-interface thread, between the window's events, and run the main window's commands.
//
// The main window tells it what may have changed; once the events of that moment have
// run, the service compares what clients can see with what it last announced and sends
// PropertiesChanged for what differs only (the status, the track, the volume, the play
// order, whether there are tracks). A change of the rows is announced with one
// TrackListReplaced a moment later (0.2 s): the list is the largest message
// the player sends, and an addition of thousands of files comes with a track start that
// should not share the cores with it. Nothing is sent on a clock: an idle or steadily
// playing player sends nothing.
#pragma once

#include "app/PlayerDlg.h"

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CMprisPlayerAdaptor;
class CMprisTrackListAdaptor;

// It is the object the adaptors serve; calls they take see their context here.
class CMprisService : public QObject, public QDBusContext {
    Q_OBJECT
  public:
    explicit CMprisService(CPlayerDlg& player);
    ~CMprisService() override;

    // Serves the object and takes the name on the session bus. False, silently, without a
    // session bus or when another program holds the name; the player runs as before.
    bool Start();
    bool IsServing() const { return m_serving; }

    CPlayerDlg& Player() { return m_player; }

    // Opens files as the command line does (CPlayerDlg::OpenFiles), one call at a time: a
    // call that comes while another one's files are still being added (the windows run
    // meanwhile) waits until those are all in, so each call's files stay together and the
    // calls keep their order.
    void QueueOpen(std::vector<std::string> files);

    // What clients read; reading changes nothing.
    bool HasRows() const;
    // A track plays (or is paused) and its length is known.
    bool CanSeek() const;
    double Volume() const; // 1.0 until a track gave the volume slider its range
    QVariantMap CurrentMetadata() const;
    QDBusObjectPath CurrentTrack() const;
    QList<QDBusObjectPath> Tracks() const;
    // Metadata of the entries named, in the order asked; unknown ids are left out. Taken
    // from the rows (path, title, length): only the current track's tag is read.
    QList<QVariantMap> TracksMetadata(const QList<QDBusObjectPath>& ids) const;
    // The row of the entry an object path names, -1 when none has it.
    int RowOfTrack(const QDBusObjectPath& id) const;

  private:
    struct Snapshot {
        bool playing = false;
        bool paused = false;
        bool canSeek = false;
        int mode = 1;
        double volume = 1.0;
        QString track;
        std::string file;
        bool rows = false;
    };
    Snapshot Take();
    // Remembers the current track's entry while its row is there, so that it keeps its id
    // once the row is deleted.
    void RememberCurrent();
    void OnChange(CPlayerDlg::Change change);
    void Announce();
    void AnnounceRows();
    void SendPropertiesChanged(const QString& interface, const QVariantMap& changed,
                               const QStringList& invalidated);
    int CurrentRow() const;
    QVariantMap MetadataOfRow(int row, bool current) const;
    // `readTag`: title, artist and album from the file's tag (the current track only).
    static QVariantMap MetadataOf(uint64_t id, const std::string& path, const std::string& title,
                                  long long lengthUs, bool readTag);

    CPlayerDlg& m_player;
    CMprisPlayerAdaptor* m_playerAdaptor = nullptr;
    CMprisTrackListAdaptor* m_trackListAdaptor = nullptr;
    bool m_serving = false;
    bool m_seeked = false; // a jump of the position to announce with Seeked
    bool m_announcePosted = false;
    QTimer m_rowsTimer; // single shot: the rows announced at most this late after a change
    Snapshot m_announced;
    // The entry last seen as the current track: a track that plays on after its row was
    // deleted keeps its id.
    uint64_t m_currentId = 0;
    std::string m_currentFile;
    std::deque<std::vector<std::string>> m_opens; // files waiting to be opened, by call
    bool m_opening = false;
};
