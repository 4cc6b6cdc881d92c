// org.mpris.MediaPlayer2.TrackList: the playlist's rows in order, each by the id its entry
// got when it was added (kept as it moves), their metadata, and GoTo. The list is not
// edited from here (CanEditTracks false); every command that changes the rows is sent as
// one TrackListReplaced.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QList>
#include <QVariantMap>

class CMprisService;

class CMprisTrackListAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.TrackList")
    Q_PROPERTY(QList<QDBusObjectPath> Tracks READ Tracks)
    Q_PROPERTY(bool CanEditTracks READ CanEditTracks)

  public:
    explicit CMprisTrackListAdaptor(CMprisService* service);

    QList<QDBusObjectPath> Tracks() const;
    bool CanEditTracks() const { return false; }

  public slots:
    QList<QVariantMap> GetTracksMetadata(const QList<QDBusObjectPath>& ids);
    // Refused, as CanEditTracks says: nothing changes.
    void AddTrack(const QString&, const QDBusObjectPath&, bool) {}
    void RemoveTrack(const QDBusObjectPath&) {}
    // Plays the entry, as a double-click on its row does; an unknown id is ignored.
    void GoTo(const QDBusObjectPath& id);

  signals:
    void TrackListReplaced(const QList<QDBusObjectPath>& tracks, const QDBusObjectPath& current);
    void TrackAdded(const QVariantMap& metadata, const QDBusObjectPath& after);
    void TrackRemoved(const QDBusObjectPath& id);
    void TrackMetadataChanged(const QDBusObjectPath& id, const QVariantMap& metadata);

  private:
    CMprisService* m_service;
};
