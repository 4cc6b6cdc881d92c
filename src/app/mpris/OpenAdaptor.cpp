#include "app/mpris/OpenAdaptor.h"

#include "app/mpris/MprisService.h"

COpenAdaptor::COpenAdaptor(CMprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

void COpenAdaptor::OpenFiles(const QByteArrayList& paths) {
    std::vector<std::string> files;
    for (const QByteArray& p : paths)
        if (p.startsWith('/') && !p.contains('\0'))
            files.emplace_back(p.constData(), size_t(p.size()));
    m_service->Player().OpenFiles(files);
}
