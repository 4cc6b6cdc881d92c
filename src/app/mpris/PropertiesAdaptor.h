// org.freedesktop.DBus.Properties for the player's object, in place of Qt D-Bus's own,
// which answers a value of the wrong type with an internal error (it only learns that the
// write failed). Get and GetAll read the interfaces' adaptors as Qt D-Bus does; Set
// answers org.freedesktop.DBus.Error.InvalidArgs to a value whose type is not the
// property's, PropertyReadOnly to a read-only property and UnknownProperty /
// UnknownInterface to names nobody serves. The description of the interface stays Qt
// D-Bus's (this adaptor adds none).
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QVariantMap>

class CMprisService;

class CPropertiesAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    Q_CLASSINFO("D-Bus Introspection", "\n")

  public:
    explicit CPropertiesAdaptor(CMprisService* service);

  public slots:
    QDBusVariant Get(const QString& interface, const QString& name);
    QVariantMap GetAll(const QString& interface);
    void Set(const QString& interface, const QString& name, const QDBusVariant& value);

  private:
    // The adaptor serving `interface` (with an empty name, the first that has `name`);
    // null after an error reply was sent.
    QObject* Find(const QString& interface, const QString& name);
    void Fail(const QString& error, const QString& text);

    CMprisService* m_service;
};
