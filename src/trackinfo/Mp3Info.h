// CMp3Info: reads and writes the ID3v1 tag at the end of an audio file and reads the first
// MPEG audio frame header, turning it into display texts and a playing time.
//
// Tag text is CP936 bytes on disk; the getters and setters speak UTF-8. A field that was
// not changed since it was read is written back byte for byte (including any bytes after
// its terminating zero, such as an ID3v1.1 track number).
//
// One file at a time: Open, then ReadTag / WriteTag / ReadHeader, then Close (ReadHeader
// closes the file itself). Not thread-safe; each user owns its object.
#pragma once

#include <cstdint>
#include <string>

class CMp3Info {
  public:
    // Bytes a tag field holds: the year 4, the title, artist, album and comment 30.
    static constexpr int kTextFieldBytes = 30;
    static constexpr int kYearFieldBytes = 4;

    CMp3Info();
    ~CMp3Info();
    CMp3Info(const CMp3Info&) = delete;
    CMp3Info& operator=(const CMp3Info&) = delete;

    // Opens path read-only (bReadOnly) or read-write. False when it cannot be opened.
    bool Open(const std::string& path, bool bReadOnly = true);
    void Close();
    bool IsOpen() const { return m_file >= 0; }

    // True when the file ends with an ID3v1 tag; the tag members are then filled.
    bool ReadTag();
    // Writes the tag members into the file's tag, appending a tag when there is none. A new
    // tag gets genre 255 (none), a rewritten one keeps its genre byte; a new comment of at
    // most 28 bytes keeps an ID3v1.1 track number (a zero at byte 125, the number at 126).
    // False on a file error, on a file shorter than 128 bytes (left untouched) or when the
    // file is not open read-write.
    bool WriteTag();
    // Finds the first frame header, fills the header texts and the playing time and closes
    // the file. False (texts empty, 0 seconds) when the file holds no frame header.
    bool ReadHeader();

    // Tag getters trim white space from the member itself and return a copy (UTF-8).
    std::string GetTitle();
    std::string GetArtist();
    std::string GetAlbum();
    std::string GetYear();
    std::string GetComment();
    // The genre byte (0 when the tag has none or no tag was read).
    int GetGenre() const;

    std::string GetEncoding() const { return m_strEncoding; }
    std::string GetBitrate() const { return m_strBitrate; }
    std::string GetFrequency() const { return m_strFrequency; }
    std::string GetChannels() const { return m_strChannels; }
    int GetSeconds() const { return m_nSeconds; }
    // Length in bytes of the first frame (with padding); 0 when it has no fixed length
    // (free format, reserved or invalid values).
    int GetFrameLength() const { return m_nFrameLength; }

    void SetTitle(const std::string& s) { SetField(kTitle, s); }
    void SetArtist(const std::string& s) { SetField(kArtist, s); }
    void SetAlbum(const std::string& s) { SetField(kAlbum, s); }
    void SetYear(const std::string& s) { SetField(kYear, s); }
    void SetComment(const std::string& s) { SetField(kComment, s); }

  private:
    enum Field { kTitle, kArtist, kAlbum, kYear, kComment, kFieldCount };
    struct FieldBytes {
        std::string raw;     // the field's bytes as they stand in the tag (full width)
        bool changed = true; // set by a setter with a new text; raw is then rebuilt
    };

    void SetField(Field f, const std::string& text);
    std::string& Member(Field f);
    std::string Trimmed(Field f);
    bool TagStart(int64_t& size, bool& hasTag);

    int m_file = -1; // file descriptor; -1 when closed
    bool m_bWritable = false;
    int64_t m_nSize = 0;        // the open file's size
    int64_t m_nTagChecked = -1; // the size at which m_bHasTag was read (-1: not yet)
    bool m_bHasTag = false;
    std::string m_strTitle;
    std::string m_strArtist;
    std::string m_strAlbum;
    std::string m_strYear;
    std::string m_strComment;
    std::string m_strGenre; // the genre byte as a one-byte string; empty for 0
    std::string m_strEncoding;
    std::string m_strBitrate;
    std::string m_strFrequency;
    std::string m_strChannels;
    int m_nSeconds = 0;
    int m_nFrameLength = 0;
    FieldBytes m_fields[kFieldCount];
    std::string m_strRead[kFieldCount]; // the text as last read, before any trimming
};
