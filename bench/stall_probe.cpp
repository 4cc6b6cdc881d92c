// Asks the player for a media-control property every 5 ms for a while and prints the longest
// answer time in milliseconds: how long the player's window thread was kept from its event
// loop. Calls that fail (the player gone at exit) count with the time they took.
//   stall_probe SECONDS
// With STALL_TRACE=MS set, each answer slower than MS is also written to stderr with the
// milliseconds since the probe began, to see when in an action the stalls fall.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    QDBusMessage get =
        QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.melodeck", "/org/mpris/MediaPlayer2",
                                       "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.mpris.MediaPlayer2.Player") << QString("PlaybackStatus");
    QElapsedTimer total, call;
    total.start();
    const qint64 trace = qEnvironmentVariableIsEmpty("STALL_TRACE")
                             ? -1
                             : qEnvironmentVariableIntValue("STALL_TRACE");
    qint64 longest = 0;
    int calls = 0, failed = 0;
    while (total.elapsed() < qint64(seconds * 1000)) {
        call.start();
        QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
        const qint64 took = call.elapsed();
        ++calls;
        if (reply.type() != QDBusMessage::ReplyMessage)
            ++failed;
        longest = std::max(longest, took);
        if (trace >= 0 && took > trace)
            std::fprintf(stderr, "%lld ms at %lld ms\n", static_cast<long long>(took),
                         static_cast<long long>(total.elapsed() - took));
        QThread::msleep(5);
    }
    std::printf("%lld %d %d\n", static_cast<long long>(longest), calls, failed);
    return 0;
}
