// CFileInfoDlg (template 160): one track's path, its ID3v1 tag (title, artist, album,
// year, comment: editable) and the facts of its first MPEG frame header (encoding,
// channels, frequency, bitrate, length: read-only). "保存" (Enter, also inside a field)
// writes the fields the user changed over the tag as the file holds it then, and closes;
// "取消" (Escape, the close box) closes; "删除信息" empties the tag's texts and stays open.
//
// The tag fields take at most 30 bytes of code page 936 (the year 4), counted while the
// user types, and refuse characters that code page cannot hold. A write that fails in any
// way shows "不能写文件!"; a file that cannot be read shows "不能读取TAG信息!" and no dialog.
// After a tag was written, the path is reported to whoever opened the dialog, so that what
// shows the file's title can refresh.
//
// Modeless: the program stays usable meanwhile. The object deletes itself when its window
// goes. User-interface thread only.
#pragma once

#include "platform/ui/Dialog.h"
#include "trackinfo/Mp3Info.h"

#include <functional>
#include <string>

class CFileInfoDlg : public CDialog {
  public:
    using SavedHandler = std::function<void(const std::string& path)>;

    // Opens the dialog for `path`, owned by `owner`, and shows it. *pbOpen is 1 while it is
    // open (the flag that keeps the dialog to one at a time; may be null). Returns null,
    // the user told, when the file cannot be read.
    static CFileInfoDlg* Open(const std::string& path, CWnd* owner, int* pbOpen,
                              SavedHandler onSaved);

    // Whether a tag field of `limit` bytes may hold `text` (UTF-8).
    static bool FitsField(const std::string& text, size_t limit);

  protected:
    CFileInfoDlg(const std::string& path, int* pbOpen, SavedHandler onSaved);

    BOOL OnInitDialog() override;
    void DoDataExchange() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    void PostNcDestroy() override;

  private:
    struct TagField; // a tag field: control, member, getter and setter, byte limit
    struct Exchange; // a control and its member, in the order they are exchanged
    static const TagField* TagFields(size_t* count);
    static const Exchange* ExchangeFields(size_t* count);

    void OnClearTag();
    void SetOpen(int open);

    std::string m_strPath;
    std::string m_strAlbum;
    std::string m_strArtist;
    std::string m_strComment;
    std::string m_strTitle;
    std::string m_strYear;
    std::string m_strEncoding;
    std::string m_strLength;
    std::string m_strChannels;
    std::string m_strBitrate;
    std::string m_strFrequency;
    CMp3Info m_info;
    // The tag fields as the dialog last read or wrote them, in TagFields order: a field
    // that still shows this was not changed by the user.
    std::string m_shown[5];

    int* m_pbOpen;
    SavedHandler m_onSaved;
    bool m_bCreating = false; // inside Open: a failed start must not delete the object yet
};
