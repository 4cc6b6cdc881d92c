/*
 * Filters the paths of one hand-over and queues what is left with the service in a single call, so
 * their order is kept.
 */
#include "app/mpris/OpenAdaptor.h"

#include "app/mpris/MprisService.h"
#include "platform/file/InputLimits.h"

#include <QDBusError>

COpenAdaptor::COpenAdaptor(CMprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

void COpenAdaptor::OpenFiles(const QByteArrayList& paths) {
    std::vector<std::string> files;
    for (const QByteArray& p : paths) {
        // A path longer than the system opens: the whole hand-over is refused.
        if (size_t(p.size()) > inputlimits::kMaxPathBytes) {
            if (m_service->calledFromDBus())
                m_service->sendErrorReply(QDBusError::InvalidArgs,
                                          QStringLiteral("A path is longer than any that opens"));
            return;
        }
        // An embedded NUL would cut the name short wherever it is read as a C string, so such a
        // path is skipped and the others still go.
        if (p.startsWith('/') && !p.contains('\0'))
            files.emplace_back(p.constData(), size_t(p.size()));
    }
    m_service->QueueOpen(std::move(files));
}
