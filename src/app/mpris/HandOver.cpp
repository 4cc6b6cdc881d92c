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

namespace {

// Calls `method` of `interface` on the running player's object, waiting up to `boundMs`
// for it to take the bus name (it may still be starting) and to answer. True when it
// answered without an error.
bool CallRunningPlayer(const char* interface, const char* method, const QVariantList& args,
                       int boundMs) {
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
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = boundMs - int(clock.elapsed());
        if (left <= 0)
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(mpris::kBusName), QString::fromLatin1(mpris::kObjectPath),
            QString::fromLatin1(interface), QString::fromLatin1(method));
        call.setAutoStartService(false);
        call.setArguments(args);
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

} // namespace

bool HandOverFiles(const std::vector<std::string>& files, int boundMs) {
    if (files.empty())
        return false;
    qDBusRegisterMetaType<QByteArrayList>();
    QByteArrayList paths;
    for (const std::string& f : files)
        paths.push_back(QByteArray(f.data(), qsizetype(f.size())));
    return CallRunningPlayer(mpris::kOpenInterface, "OpenFiles", {QVariant::fromValue(paths)},
                             boundMs);
}

bool RaiseRunningPlayer(int boundMs) {
    return CallRunningPlayer("org.mpris.MediaPlayer2", "Raise", {}, boundMs);
}
