/*
 * Keeps one Qt tray icon per window and id, and turns clicks on it into messages for that window.
 * Shell_NotifyIcon looks the icon up in a shared map, then adds, changes or removes it. The
 * window's widget owns the icon; the map only watches it through a QPointer.
 */
#include "platform/ui/TrayIcon.h"

#include "platform/ui/Wnd.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <map>
#include <utility>

namespace {

using Key = std::pair<const CWnd*, UINT>;

std::map<Key, QPointer<QSystemTrayIcon>>& Icons() {
    static std::map<Key, QPointer<QSystemTrayIcon>> icons;
    return icons;
}

UINT MouseMessage(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONDOWN;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONDOWN;
    // Zero stands for no message, so the click handler posts nothing.
    default:
        return 0;
    }
}

void Apply(QSystemTrayIcon* icon, const NOTIFYICONDATA& nid) {
    // Only flagged fields are applied: NIM_MODIFY with NIF_TIP alone keeps the picture.
    if ((nid.uFlags & NIF_ICON) && nid.hIcon)
        icon->setIcon(*nid.hIcon);
    if (nid.uFlags & NIF_TIP)
        icon->setToolTip(QString::fromStdString(nid.szTip));
}

} // namespace

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* nid) {
    if (!nid || !nid->hWnd || !nid->hWnd->GetSafeHwnd())
        return FALSE;
    const Key key(nid->hWnd, nid->uID);
    auto it = Icons().find(key);
    // Dropping the dead entry first lets NIM_ADD succeed again for the same key.
    if (it != Icons().end() && it->second.isNull()) {
        Icons().erase(it); // its window's widget went, and the icon with it
        it = Icons().end();
    }
    switch (message) {
    case NIM_ADD: {
        if (it != Icons().end())
            return FALSE;
        auto* icon = new QSystemTrayIcon(nid->hWnd->GetSafeHwnd());
        Apply(icon, *nid);
        if (nid->uFlags & NIF_MESSAGE) {
            CWnd* wnd = nid->hWnd;
            QPointer<QWidget> alive(wnd->GetSafeHwnd());
            const UINT msg = nid->uCallbackMessage, id = nid->uID;
            // Captures copies, since the caller's structure may be gone by the time of a click.
            // Posting, not sending, lets the signal finish before the window reacts, perhaps by
            // deleting this icon.
            QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                             [wnd, alive, msg, id](QSystemTrayIcon::ActivationReason r) {
                                 const UINT mouse = MouseMessage(r);
                                 // The window object may be gone while its widget waits
                                 // for deletion: only a registered one is told.
                                 if (mouse && alive && CWnd::FromHandle(alive.data()) == wnd)
                                     wnd->PostMessage(msg, id, static_cast<LPARAM>(mouse));
                             });
        }
        icon->show();
        Icons()[key] = icon;
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == Icons().end())
            return FALSE;
        Apply(it->second.data(), *nid);
        return TRUE;
    case NIM_DELETE:
        if (it == Icons().end())
            return FALSE;
        it->second->hide();
        // Deleting clears the QPointer but leaves the iterator valid for the erase.
        delete it->second.data();
        Icons().erase(it);
        return TRUE;
    default:
        return FALSE;
    }
}

bool IsSystemTrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}
