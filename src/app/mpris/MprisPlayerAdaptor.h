// org.mpris.MediaPlayer2.Player: the transport (Play, Pause, PlayPause, Stop, Next, Previous,
// Seek and SetPosition as the main window's commands), the play order as LoopStatus and
// Shuffle, the volume slider as Volume, the current track's metadata and position, and
// OpenUri for local files.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class CMprisService;

class CMprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ HasRows)
    Q_PROPERTY(bool CanGoPrevious READ HasRows)
    Q_PROPERTY(bool CanPlay READ HasRows)
    Q_PROPERTY(bool CanPause READ HasRows)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ Yes)

  public:
    explicit CMprisPlayerAdaptor(CMprisService* service);

    // "Playing" between Play and Stop, "Paused" while held, else "Stopped".
    QString PlaybackStatus() const;
    QString LoopStatus() const;
    void SetLoopStatus(const QString& status);
    bool Shuffle() const;
    void SetShuffle(bool shuffle);
    double Rate() const { return 1.0; }
    void SetRate(double) {} // one rate only
    QVariantMap Metadata() const;
    double Volume() const;
    // As a drag of the volume slider would; ignored until a track gave it its range.
    void SetVolume(double volume);
    // Microseconds into the current track, by the playing engine's clock.
    qlonglong Position() const;
    bool HasRows() const;
    bool CanSeek() const;
    bool Yes() const { return true; }

  public slots:
    void Next();
    void Previous();
    // Holds a playing track where it is; otherwise nothing.
    void Pause();
    // Pauses a playing track, resumes a paused one, and plays when stopped.
    void PlayPause();
    void Stop();
    // Plays when stopped, resumes when paused; while playing it has no effect.
    void Play();
    // Relative, in microseconds: never before the start; at or past the end it is Next.
    void Seek(qlonglong offset);
    // Ignored unless `track` is the current track and the position lies within it.
    void SetPosition(const QDBusObjectPath& track, qlonglong position);
    // Appends a local file (a list loads as a list) and plays it, after any files still
    // being opened; other URIs, and one longer than any path, are refused.
    void OpenUri(const QString& uri);

  signals:
    void Seeked(qlonglong position);

  private:
    CMprisService* m_service;
};
