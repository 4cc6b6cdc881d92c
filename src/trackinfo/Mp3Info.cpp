#include "trackinfo/Mp3Info.h"

#include "trackinfo/Cp936.h"
#include "trackinfo/VbrHeader.h"

#include "platform/file/FileIo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int64_t kTagSize = 128;
// Field widths and offsets inside the tag, in declaration order of the fields.
constexpr int kWidth[] = {CMp3Info::kTextFieldBytes, CMp3Info::kTextFieldBytes,
                          CMp3Info::kTextFieldBytes, CMp3Info::kYearFieldBytes,
                          CMp3Info::kTextFieldBytes};
constexpr int kOffset[] = {3, 33, 63, 93, 97};
constexpr int kGenreOffset = 127;
constexpr int kTrackOffset = 126; // ID3v1.1 track number, after a zero at 125
constexpr unsigned char kNoGenre = 255;

bool IsTrimSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsTrimSpace(s[b]))
        ++b;
    while (e > b && IsTrimSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

} // namespace

CMp3Info::CMp3Info() = default;

CMp3Info::~CMp3Info() {
    Close();
}

bool CMp3Info::Open(const std::string& path, bool bReadOnly) {
    Close();
    // Only regular files are examined: a FIFO or device named like a track cannot hang the
    // caller.
    struct stat st;
    int fd = OpenRegularFile(path.c_str(), bReadOnly ? O_RDONLY : O_RDWR, &st);
    if (fd < 0)
        return false;
    m_file = fd;
    m_bWritable = !bReadOnly;
    m_nSize = st.st_size;
    m_nTagChecked = -1;
    return true;
}

void CMp3Info::Close() {
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_bWritable = false;
}

// The size is the one Open found (and WriteTag changed); whether a tag ends the file is
// read once per open file: a playlist examines thousands of files, each call counts.
bool CMp3Info::TagStart(int64_t& size, bool& hasTag) {
    if (m_file < 0 || m_nSize < kTagSize)
        return false;
    size = m_nSize;
    if (m_nTagChecked != size) {
        char magic[3];
        if (ReadFileAt(m_file, magic, 3, size - kTagSize) != 3)
            return false;
        m_bHasTag = std::memcmp(magic, "TAG", 3) == 0;
        m_nTagChecked = size;
    }
    hasTag = m_bHasTag;
    return true;
}

bool CMp3Info::ReadTag() {
    if (m_file < 0 || m_nSize < kTagSize)
        return false;
    unsigned char tag[kTagSize];
    if (ReadFileAt(m_file, tag, sizeof tag, m_nSize - kTagSize) != sizeof tag)
        return false;
    m_bHasTag = std::memcmp(tag, "TAG", 3) == 0;
    m_nTagChecked = m_nSize;
    if (!m_bHasTag)
        return false;
    for (int f = 0; f < kFieldCount; ++f) {
        const char* p = reinterpret_cast<const char*>(tag + kOffset[f]);
        m_fields[f].raw.assign(p, size_t(kWidth[f]));
        m_fields[f].changed = false;
        m_strRead[f] = cp936::ToUtf8(std::string(p, strnlen(p, size_t(kWidth[f]))));
        Member(Field(f)) = m_strRead[f];
    }
    unsigned char genre = tag[kGenreOffset];
    m_strGenre = genre ? std::string(1, char(genre)) : std::string();
    return true;
}

bool CMp3Info::WriteTag() {
    int64_t size = 0;
    bool hasTag = false;
    if (!m_bWritable || !TagStart(size, hasTag))
        return false;
    unsigned char old[kTagSize] = {};
    if (hasTag && ReadFileAt(m_file, old, sizeof old, size - kTagSize) != sizeof old)
        return false;
    unsigned char tag[kTagSize] = {'T', 'A', 'G'};
    for (int f = 0; f < kFieldCount; ++f) {
        std::string bytes = m_fields[f].changed
                                ? cp936::FromUtf8(Member(Field(f)), size_t(kWidth[f]))
                                : m_fields[f].raw;
        std::memcpy(tag + kOffset[f], bytes.data(), std::min(bytes.size(), size_t(kWidth[f])));
        // ID3v1.1: a zero before the comment's last byte makes that byte the track number,
        // which a new comment short enough to end before it leaves in place.
        if (f == kComment && m_fields[f].changed && old[kTrackOffset - 1] == 0 &&
            old[kTrackOffset] != 0 && bytes.size() <= size_t(kTrackOffset - 1 - kOffset[f]))
            tag[kTrackOffset] = old[kTrackOffset];
    }
    // A new tag has no genre (255; 0 would read as "Blues"); a rewritten one keeps its own.
    tag[kGenreOffset] = !hasTag              ? kNoGenre
                        : m_strGenre.empty() ? 0
                                             : static_cast<unsigned char>(m_strGenre[0]);
    // One write of the whole tag: an existing tag is overwritten in place, otherwise the
    // tag is appended and the file grows by exactly 128 bytes.
    if (!WriteFileAt(m_file, tag, sizeof tag, hasTag ? size - kTagSize : size))
        return false;
    if (!hasTag) {
        m_nSize = size + kTagSize;
        m_nTagChecked = m_nSize;
        m_bHasTag = true;
        // The tag now has a genre of its own, which a later write keeps.
        m_strGenre = std::string(1, char(kNoGenre));
    }
    return true;
}

bool CMp3Info::ReadHeader() {
    m_strEncoding.clear();
    m_strBitrate.clear();
    m_strFrequency.clear();
    m_strChannels.clear();
    m_nSeconds = 0;
    m_nFrameLength = 0;
    int64_t size = 0;
    bool hasTag = false;
    if (!TagStart(size, hasTag)) {
        size = m_file >= 0 ? m_nSize : 0;
        hasTag = false;
    }
    int64_t pos = m_file >= 0 ? mpeg::FindFrameSync(m_file, mpeg::LeadingId3v2Size(m_file),
                                                    mpeg::kHeaderSearchBytes)
                              : -1;
    if (pos < 0) {
        Close();
        return false;
    }
    unsigned char frame[192] = {};
    ReadFileAt(m_file, frame, sizeof frame, pos); // bytes past the end stay zero

    const mpeg::FrameHeader h = mpeg::FrameHeader::Parse(frame);
    const int version = h.version, layer = h.layer, kbps = h.kbps, rate = h.sampleRate;
    const int mode = frame[3] >> 6;

    static const char* const kVersionText[4] = {"MPEG2.5", "MPEG reserved", "MPEG2", "MPEG1"};
    m_strEncoding = kVersionText[version];
    if (layer != 0)
        m_strEncoding += " Layer " + std::to_string(layer);

    char text[32];
    if (kbps > 0) {
        std::snprintf(text, sizeof text, "%dkbps", kbps);
        m_strBitrate = text;
    } else {
        m_strBitrate = kbps == 0 ? "free format" : "invalid";
    }
    if (rate > 0) {
        std::snprintf(text, sizeof text, "%dHz", rate);
        m_strFrequency = text;
    } else {
        m_strFrequency = "reserved";
    }
    static const char* const kModeText[4] = {"立体声", "联合立体声", "双声道", "单声道"};
    m_strChannels = kModeText[mode];

    m_nFrameLength = h.Length();
    if (m_nFrameLength > 0) {
        // The audio is what lies between the first frame and the ID3v1 tag.
        const uint32_t secs = mpeg::EstimateSeconds(
            m_file, pos, size - (hasTag ? kTagSize : 0), h,
            mpeg::VbrFrameCount(frame, std::min(sizeof frame, size_t(m_nFrameLength))));
        m_nSeconds = secs > 0x7FFFFFFFu ? 0x7FFFFFFF : int(secs);
    }
    Close();
    return true;
}

std::string& CMp3Info::Member(Field f) {
    switch (f) {
    case kTitle:
        return m_strTitle;
    case kArtist:
        return m_strArtist;
    case kAlbum:
        return m_strAlbum;
    case kYear:
        return m_strYear;
    default:
        return m_strComment;
    }
}

std::string CMp3Info::Trimmed(Field f) {
    std::string& m = Member(f);
    m = Trim(m);
    return m;
}

void CMp3Info::SetField(Field f, const std::string& text) {
    Member(f) = text;
    // The text as read (or as the trimming getter showed it) keeps the field's own bytes.
    bool haveRaw = m_fields[f].raw.size() == size_t(kWidth[f]);
    m_fields[f].changed = !haveRaw || (text != m_strRead[f] && text != Trim(m_strRead[f]));
}

std::string CMp3Info::GetTitle() {
    return Trimmed(kTitle);
}
std::string CMp3Info::GetArtist() {
    return Trimmed(kArtist);
}
std::string CMp3Info::GetAlbum() {
    return Trimmed(kAlbum);
}
std::string CMp3Info::GetYear() {
    return Trimmed(kYear);
}
std::string CMp3Info::GetComment() {
    return Trimmed(kComment);
}

int CMp3Info::GetGenre() const {
    return m_strGenre.empty() ? 0 : static_cast<unsigned char>(m_strGenre[0]);
}
