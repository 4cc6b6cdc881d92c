#include "app/mpris/HandOver.h"

#include "app/mpris/MprisRules.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QThread>
#include <memory>

bool HandOverFiles(const std::vector<std::string>& files, int boundMs) {
    if (files.empty())
        return false;
    // The bus needs an application object; no display is opened for it.
    std::unique_ptr<QCoreApplication> app;
    static int argc = 1;
    static char name[] = "melodeck";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    qDBusRegisterMetaType<QByteArrayList>();
    QByteArrayList paths;
    for (const std::string& f : files)
        paths.push_back(QByteArray(f.data(), qsizetype(f.size())));

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = boundMs - int(clock.elapsed());
        if (left <= 0)
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(mpris::kBusName), QString::fromLatin1(mpris::kObjectPath),
            QString::fromLatin1(mpris::kOpenInterface), QStringLiteral("OpenFiles"));
        call.setAutoStartService(false);
        call << QVariant::fromValue(paths);
        const QDBusMessage reply = bus.call(call, QDBus::Block, left);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        // The player may hold the lock and not yet the name: ask again shortly.
        const QString error = reply.errorName();
        if (error != QDBusError::errorString(QDBusError::ServiceUnknown) &&
            error != QDBusError::errorString(QDBusError::UnknownObject) &&
            error != QDBusError::errorString(QDBusError::UnknownInterface))
            return false;
        QThread::msleep(100);
    }
}
