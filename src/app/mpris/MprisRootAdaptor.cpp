/*
 * Answers for the application as a whole, passing Raise and Quit from the bus on to the player
 * dialog.
 */
#include "app/mpris/MprisRootAdaptor.h"

#include "app/mpris/MprisService.h"

CMprisRootAdaptor::CMprisRootAdaptor(CMprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

// Empty parts are skipped, so stray spaces yield no blank type.
QStringList CMprisRootAdaptor::SupportedMimeTypes() const {
    // MELODECK_MIME_TYPES: the desktop entry's MimeType list, space-separated by the build.
    return QString::fromLatin1(MELODECK_MIME_TYPES).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void CMprisRootAdaptor::Raise() {
    m_service->Player().Raise();
}

void CMprisRootAdaptor::Quit() {
    m_service->Player().OnExit();
}
