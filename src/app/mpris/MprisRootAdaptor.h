// org.mpris.MediaPlayer2: the player as an application (its name, its desktop entry, what
// it opens), raised and ended from outside.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

class CMprisService;

class CMprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

  public:
    explicit CMprisRootAdaptor(CMprisService* service);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return true; }
    QString Identity() const { return QStringLiteral("Melodeck"); }
    QString DesktopEntry() const { return QStringLiteral("melodeck"); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    // The types the desktop entry opens.
    QStringList SupportedMimeTypes() const;

  public slots:
    // Shows both windows (also from the tray) and brings the main one to the front.
    void Raise();
    // The Exit command: config.cfg is written and the windows fade out.
    void Quit();

  private:
    CMprisService* m_service;
};
