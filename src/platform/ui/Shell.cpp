/*
 * Hands a document or link to the desktop through Qt; only the verb and the file count.
 */
#include "platform/ui/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <cstring>

HINSTANCE ShellExecute(CWnd*, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
    if (!file || !*file || (verb && *verb && std::strcmp(verb, "open") != 0))
        return 2;
    const QString text = QString::fromUtf8(file);
    // A leading slash marks a local path, which needs a file URL.
    const QUrl url = text.startsWith(QLatin1Char('/'))
                         ? QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath())
                         : QUrl(text);
    return QDesktopServices::openUrl(url) ? 33 : 2;
}
