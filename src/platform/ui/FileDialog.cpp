/*
 * Shows Qt file dialogs for opening, saving and folder picking, and returns the chosen paths as
 * byte strings. DoModal turns the stored arguments and flags into QFileDialog settings on each
 * call, runs the dialog and fills m_paths, which the path getters read afterwards. Text enters the
 * dialog through Utf8 and paths leave through LocalPath.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/DialogOwner.h"
#include "platform/ui/Wnd.h"

#include <QFile>
#include <QFileDialog>

namespace {

QString Utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// Uses Qt's file name encoding, so the bytes suit the system's file calls.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// "text|a;b|text|c||" -> "text (a b)", "text (c)". The patterns in the brackets are the
// ones the dialog uses; the dialog hides them, so each text shows as written.
QStringList NameFilters(const std::string& filter) {
    QStringList out;
    const QStringList parts = Utf8(filter).split(QLatin1Char('|'));
    // Takes text and patterns in pairs; a last text without patterns is dropped. "A|*.a||" splits
    // into "A", "*.a" and two empty parts, so the second round meets an empty text and stops.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        // Trimming can leave empty patterns, as in "*.a; ;*.b". They are removed, and a list with
        // nothing left matches all names.
        patterns.removeAll(QString());
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

// The window the dialog belongs to; the dialog opens centred over it and stays above it.
QWidget* ParentWidget(CWnd* wnd) {
    return DialogOwnerWindow(wnd ? wnd->GetSafeHwnd() : nullptr);
}

} // namespace

// Null strings are stored as empty ones, which DoModal treats as not given.
CFileDialog::CFileDialog(BOOL open, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : m_open(open != 0), m_defaultExt(defaultExt ? defaultExt : ""),
      m_fileName(fileName ? fileName : ""), m_flags(flags), m_filter(filter ? filter : ""),
      m_parent(parent) {}

int CFileDialog::DoModal() {
    // Cleared first, so a cancelled second run does not leave the paths of the first.
    m_paths.clear();
    QFileDialog dlg(ParentWidget(m_parent));
    dlg.setObjectName(QStringLiteral("CFileDialog"));
    PrepareOwnedDialog(&dlg, dlg.parentWidget());
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setWindowTitle(Utf8(!m_title.empty() ? m_title : m_open ? "打开" : "另存为"));
    dlg.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Multiple selection is tested first and wins when both flags are set; ExistingFiles demands
    // existing files as well.
    if (m_open)
        dlg.setFileMode((m_flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                        : (m_flags & OFN_FILEMUSTEXIST)  ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
    else
        dlg.setFileMode(QFileDialog::AnyFile);
    // The Qt option has the opposite sense of the flag: without OFN_OVERWRITEPROMPT the question
    // is switched off.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(m_flags & OFN_OVERWRITEPROMPT));
    const QStringList filters = NameFilters(m_filter);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters);
    if (!m_defaultExt.empty())
        dlg.setDefaultSuffix(Utf8(m_defaultExt).toLower());
    if (!m_fileName.empty())
        dlg.selectFile(Utf8(m_fileName));
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    for (const QString& f : dlg.selectedFiles())
        m_paths.push_back(LocalPath(f));
    return m_paths.empty() ? IDCANCEL : IDOK;
}

// An empty title keeps Qt's own. Cancelling and an empty selection both give an empty string, so
// callers need a single test.
std::string BrowseForFolder(CWnd* owner, const std::string& title) {
    QFileDialog dlg(ParentWidget(owner));
    dlg.setObjectName(QStringLiteral("BrowseForFolder"));
    PrepareOwnedDialog(&dlg, dlg.parentWidget());
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (!title.empty())
        dlg.setWindowTitle(Utf8(title));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::string();
    return LocalPath(dlg.selectedFiles().front());
}
