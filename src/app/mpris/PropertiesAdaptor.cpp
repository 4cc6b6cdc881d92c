/*
 * Answers property calls through the meta-objects of the other adaptors that are children of the
 * same service, so no property is named here. Get and Set first let Find choose the adaptor, then
 * look the property up in it and check it before touching it; GetAll walks the children itself.
 * Failures go through Fail, which replies on the service's call context, and the method then does
 * nothing more.
 */
#include "app/mpris/PropertiesAdaptor.h"

#include "app/mpris/MprisService.h"

#include <QDBusError>
#include <QMetaProperty>

namespace {

QString InterfaceOf(const QObject* adaptor) {
    const QMetaObject* mo = adaptor->metaObject();
    const int i = mo->indexOfClassInfo("D-Bus Interface");
    return i < 0 ? QString() : QString::fromLatin1(mo->classInfo(i).value());
}

// The property `name` of an adaptor, or an invalid one; QObject's own are not served.
QMetaProperty PropertyOf(const QObject* adaptor, const QString& name) {
    const QMetaObject* mo = adaptor->metaObject();
    const int i = mo->indexOfProperty(name.toUtf8().constData());
    // indexOfProperty gives -1 for an unknown name, and QObject's own properties hold the lowest
    // indexes, so this one comparison turns away both.
    return i < QObject::staticMetaObject.propertyCount() ? QMetaProperty() : mo->property(i);
}

} // namespace

CPropertiesAdaptor::CPropertiesAdaptor(CMprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

void CPropertiesAdaptor::Fail(const QString& error, const QString& text) {
    // The call's context is the object's, not its adaptor's.
    if (m_service->calledFromDBus())
        m_service->sendErrorReply(error, text);
}

QObject* CPropertiesAdaptor::Find(const QString& interface, const QString& name) {
    for (QObject* child : m_service->children()) {
        // Leaving itself out means that asking for org.freedesktop.DBus.Properties ends in
        // UnknownInterface.
        if (child == this || !qobject_cast<QDBusAbstractAdaptor*>(child))
            continue;
        const QString served = InterfaceOf(child);
        // Only an empty interface makes the property name count here; with a named one the caller
        // must still check that the property exists.
        if (interface.isEmpty() ? PropertyOf(child, name).isValid() : served == interface)
            return child;
    }
    if (interface.isEmpty())
        Fail(QDBusError::errorString(QDBusError::UnknownProperty),
             QStringLiteral("No property %1").arg(name));
    else
        Fail(QDBusError::errorString(QDBusError::UnknownInterface),
             QStringLiteral("No interface %1").arg(interface));
    return nullptr;
}

QDBusVariant CPropertiesAdaptor::Get(const QString& interface, const QString& name) {
    QObject* adaptor = Find(interface, name);
    if (!adaptor)
        return QDBusVariant(QVariant(0));
    const QMetaProperty p = PropertyOf(adaptor, name);
    if (!p.isValid() || !p.isReadable()) {
        Fail(QDBusError::errorString(QDBusError::UnknownProperty),
             QStringLiteral("No property %1.%2").arg(InterfaceOf(adaptor), name));
        // Where an error reply was sent, Qt D-Bus does not send this value; it only fills the
        // return type.
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(p.read(adaptor));
}

QVariantMap CPropertiesAdaptor::GetAll(const QString& interface) {
    QVariantMap all;
    for (QObject* child : m_service->children()) {
        if (child == this || !qobject_cast<QDBusAbstractAdaptor*>(child))
            continue;
        if (!interface.isEmpty() && InterfaceOf(child) != interface)
            continue;
        const QMetaObject* mo = child->metaObject();
        for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (p.isReadable())
                all.insert(QString::fromLatin1(p.name()), p.read(child));
        }
        // With an empty interface the loop goes on and merges the adaptors into one map, where a
        // later property replaces an earlier one of the same name.
        if (!interface.isEmpty())
            return all;
    }
    if (!interface.isEmpty())
        Fail(QDBusError::errorString(QDBusError::UnknownInterface),
             QStringLiteral("No interface %1").arg(interface));
    return all;
}

void CPropertiesAdaptor::Set(const QString& interface, const QString& name,
                             const QDBusVariant& value) {
    QObject* adaptor = Find(interface, name);
    if (!adaptor)
        return;
    // The checks run from name to access to type, so a wrong-typed value for a read-only property
    // gets PropertyReadOnly. Types must match exactly: an int 1 is refused by a double property.
    const QMetaProperty p = PropertyOf(adaptor, name);
    const QString full = InterfaceOf(adaptor) + QLatin1Char('.') + name;
    if (!p.isValid()) {
        Fail(QDBusError::errorString(QDBusError::UnknownProperty),
             QStringLiteral("No property %1").arg(full));
    } else if (!p.isWritable()) {
        Fail(QDBusError::errorString(QDBusError::PropertyReadOnly),
             QStringLiteral("%1 is read-only").arg(full));
    } else if (value.variant().metaType() != p.metaType()) {
        // Only the property's own type: a string is no volume, a number no loop status.
        Fail(QDBusError::errorString(QDBusError::InvalidArgs),
             QStringLiteral("%1 takes a value of type %2").arg(full, QLatin1String(p.typeName())));
    } else {
        p.write(adaptor, value.variant());
    }
}
