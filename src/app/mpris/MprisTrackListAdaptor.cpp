/*
 * Hands track list queries straight to the service and turns a track id into a playlist row to
 * play it.
 */
#include "app/mpris/MprisTrackListAdaptor.h"

#include "app/mpris/MprisService.h"
#include "playlist/PlayListBox.h"

CMprisTrackListAdaptor::CMprisTrackListAdaptor(CMprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QList<QDBusObjectPath> CMprisTrackListAdaptor::Tracks() const {
    return m_service->Tracks();
}

QList<QVariantMap> CMprisTrackListAdaptor::GetTracksMetadata(const QList<QDBusObjectPath>& ids) {
    return m_service->TracksMetadata(ids);
}

void CMprisTrackListAdaptor::GoTo(const QDBusObjectPath& id) {
    const int row = m_service->RowOfTrack(id);
    CPlayListBox* box = m_service->Player().GetListBox();
    if (row < 0 || !box)
        return;
    // OnPlay takes no row, so the selection has to be moved first.
    box->SetCurSel(row);
    m_service->Player().OnPlay();
}
