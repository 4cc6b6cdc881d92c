/*
 * Shows an MP3 file's tag and stream facts in a modeless dialog and writes edited or cleared tags
 * back. Open creates the dialog, which deletes itself once its window is gone. Two static tables
 * tie controls to string members: one drives the text exchange, the other the tag reads, writes
 * and input limits. m_shown remembers the tag text as last loaded or cleared, and OnOK compares
 * against it to find the user's edits. The caller's open flag follows the window's life.
 */
#include "trackinfo/FileInfoDlg.h"

#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"
#include "trackinfo/Cp936.h"

#include <cstdio>
#include <iterator>

namespace {

const char kCannotRead[] = "不能读取TAG信息!";
const char kCannotWrite[] = "不能写文件!";

constexpr size_t kTextBytes = CMp3Info::kTextFieldBytes;
constexpr size_t kYearBytes = CMp3Info::kYearFieldBytes;

} // namespace

// One editable tag field: its control, the member holding its text, the CMp3Info accessors and the
// most CP936 bytes it may take.
struct CFileInfoDlg::TagField {
    int id;
    std::string CFileInfoDlg::*member;
    std::string (CMp3Info::*get)();
    void (CMp3Info::*set)(const std::string&);
    size_t limit;
};

struct CFileInfoDlg::Exchange {
    int id;
    std::string CFileInfoDlg::*member;
};

CFileInfoDlg::CFileInfoDlg(const std::string& path, int* pbOpen, SavedHandler onSaved)
    : CDialog(IDD_FILEINFO), m_strPath(path), m_pbOpen(pbOpen), m_onSaved(std::move(onSaved)) {
    MapCommand(IDC_DELETE_TAG, &CFileInfoDlg::OnClearTag);
}

// The caller gets a pointer it must not delete: PostNcDestroy does that. Null means no dialog is
// left.
CFileInfoDlg* CFileInfoDlg::Open(const std::string& path, CWnd* owner, int* pbOpen,
                                 SavedHandler onSaved) {
    auto* dlg = new CFileInfoDlg(path, pbOpen, std::move(onSaved));
    // While this is set PostNcDestroy leaves the object alone, so a window that dies inside Create
    // does not free it under this function.
    dlg->m_bCreating = true;
    const BOOL created = dlg->Create(IDD_FILEINFO, owner);
    dlg->m_bCreating = false;
    // The handle is tested too, because OnInitDialog can cancel the dialog while Create is still
    // running.
    if (!created || !dlg->GetSafeHwnd()) {
        delete dlg;
        return nullptr;
    }
    dlg->ShowWindow(SW_SHOW);
    return dlg;
}

bool CFileInfoDlg::FitsField(const std::string& text, size_t limit) {
    // A byte of the file that was not code page 936 shows as U+FFFD and is kept as '?'.
    static const std::string kReplacement = "\xEF\xBF\xBD";
    // The marks are swapped before measuring because EncodedSize rejects text with a character
    // CP936 lacks. Each then counts as one byte: a mark followed by "ab" measures 3.
    std::string bytes = text;
    for (size_t at = bytes.find(kReplacement); at != std::string::npos;
         at = bytes.find(kReplacement, at + 1))
        bytes.replace(at, kReplacement.size(), "?");
    const size_t size = cp936::EncodedSize(bytes);
    return size != std::string::npos && size <= limit;
}

// The order is shared with m_shown: entry i here is the field whose loaded text is m_shown[i].
const CFileInfoDlg::TagField* CFileInfoDlg::TagFields(size_t* count) {
    static const TagField fields[] = {
        {IDC_TITLE, &CFileInfoDlg::m_strTitle, &CMp3Info::GetTitle, &CMp3Info::SetTitle,
         kTextBytes},
        {IDC_ARTIST, &CFileInfoDlg::m_strArtist, &CMp3Info::GetArtist, &CMp3Info::SetArtist,
         kTextBytes},
        {IDC_ALBUM, &CFileInfoDlg::m_strAlbum, &CMp3Info::GetAlbum, &CMp3Info::SetAlbum,
         kTextBytes},
        {IDC_YEAR, &CFileInfoDlg::m_strYear, &CMp3Info::GetYear, &CMp3Info::SetYear, kYearBytes},
        {IDC_COMMENT, &CFileInfoDlg::m_strComment, &CMp3Info::GetComment, &CMp3Info::SetComment,
         kTextBytes},
    };
    *count = std::size(fields);
    return fields;
}

const CFileInfoDlg::Exchange* CFileInfoDlg::ExchangeFields(size_t* count) {
    static const Exchange fields[] = {
        {IDC_FILE_PATH, &CFileInfoDlg::m_strPath},      {IDC_ALBUM, &CFileInfoDlg::m_strAlbum},
        {IDC_ARTIST, &CFileInfoDlg::m_strArtist},       {IDC_COMMENT, &CFileInfoDlg::m_strComment},
        {IDC_TITLE, &CFileInfoDlg::m_strTitle},         {IDC_YEAR, &CFileInfoDlg::m_strYear},
        {IDC_ENCODING, &CFileInfoDlg::m_strEncoding},   {IDC_LENGTH, &CFileInfoDlg::m_strLength},
        {IDC_CHANNELS, &CFileInfoDlg::m_strChannels},   {IDC_BITRATE, &CFileInfoDlg::m_strBitrate},
        {IDC_FREQUENCY, &CFileInfoDlg::m_strFrequency},
    };
    *count = std::size(fields);
    return fields;
}

// Serves both directions: UpdateData(TRUE) fills the members from the controls and
// UpdateData(FALSE) does the reverse.
void CFileInfoDlg::DoDataExchange() {
    size_t n = 0;
    const Exchange* fields = ExchangeFields(&n);
    for (size_t i = 0; i < n; ++i)
        DDX_Text(fields[i].id, this->*fields[i].member);
}

// The flag is optional, but when given it must outlive the window, since OnDestroy still writes to
// it.
void CFileInfoDlg::SetOpen(int open) {
    if (m_pbOpen)
        *m_pbOpen = open;
}

BOOL CFileInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetOpen(1);
    size_t n = 0;
    const TagField* tag = TagFields(&n);
    for (size_t i = 0; i < n; ++i)
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(tag[i].id))) {
            const size_t limit = tag[i].limit;
            // Typed text is held to the field's encoded size, not its character count: a
            // double-byte character uses two of the limit.
            edit->SetInputFilter(
                [limit](const std::string& text) { return FitsField(text, limit); });
        }
    if (!m_info.Open(m_strPath, true)) {
        AfxMessageBox(kCannotRead, MB_OK);
        OnCancel();
        return TRUE;
    }
    // The tag has to come before ReadHeader, which closes the file. Without a tag the fields and
    // their m_shown copies start empty.
    const bool hasTag = m_info.ReadTag();
    for (size_t i = 0; i < n; ++i)
        m_shown[i] = this->*tag[i].member = hasTag ? (m_info.*tag[i].get)() : std::string();
    m_info.ReadHeader(); // closes the file
    m_strEncoding = m_info.GetEncoding();
    m_strBitrate = m_info.GetBitrate();
    m_strFrequency = m_info.GetFrequency();
    m_strChannels = m_info.GetChannels();
    char length[32];
    const int seconds = m_info.GetSeconds();
    std::snprintf(length, sizeof length, "%d:%d", seconds / 60, seconds % 60);
    m_strLength = length;
    UpdateData(FALSE);
    m_info.Close();
    return TRUE;
}

void CFileInfoDlg::OnOK() {
    SetOpen(0);
    bool written = false;
    // Another program may have changed the file since it was read: its tag is read again
    // (by a reader that kept nothing of the first read), and only the fields the user
    // changed here are written over it; the others keep the file's bytes as they are now,
    // or stay empty when it lost its tag.
    CMp3Info now;
    if (now.Open(m_strPath, false)) {
        // Brings the edits into the members; without it the comparison below would see the old
        // text and find no change.
        UpdateData(TRUE);
        now.ReadTag();
        size_t n = 0;
        const TagField* tag = TagFields(&n);
        for (size_t i = 0; i < n; ++i)
            if (this->*tag[i].member != m_shown[i])
                (now.*tag[i].set)(this->*tag[i].member);
        // Stays false when the file could not be opened as well as when the write fails, so both
        // end in the same message.
        written = now.WriteTag();
        now.Close();
    }
    // The handler runs before CDialog::OnOK because m_strPath and m_onSaved go with this object.
    if (written && m_onSaved)
        m_onSaved(m_strPath);
    else if (!written)
        AfxMessageBox(kCannotWrite, MB_OK);
    CDialog::OnOK(); // the window goes, and this object with it
}

void CFileInfoDlg::OnCancel() {
    SetOpen(0);
    CDialog::OnCancel();
}

// Writes the empty tag at once, without waiting for OK, and leaves the dialog open.
void CFileInfoDlg::OnClearTag() {
    if (!m_info.Open(m_strPath, false)) {
        AfxMessageBox(kCannotWrite, MB_OK);
        return;
    }
    size_t n = 0;
    const TagField* tag = TagFields(&n);
    for (size_t i = 0; i < n; ++i)
        (m_info.*tag[i].set)(std::string());
    const bool written = m_info.WriteTag();
    m_info.Close();
    if (!written) {
        // The fields keep what they show: nothing was cleared.
        AfxMessageBox(kCannotWrite, MB_OK);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        (this->*tag[i].member).clear();
        // The baseline is cleared too, so a later OK writes only what was typed after the
        // clearing.
        m_shown[i].clear();
    }
    UpdateData(FALSE);
    if (m_onSaved)
        m_onSaved(m_strPath);
}

void CFileInfoDlg::OnDestroy() {
    // However the window goes, no dialog is open any more.
    SetOpen(0);
}

// Last step of the window's life, and where the object frees itself; during Create, Open still
// holds it and deletes it instead.
void CFileInfoDlg::PostNcDestroy() {
    if (!m_bCreating)
        delete this;
}
