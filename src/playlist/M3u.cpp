// Extended M3U lists: "#EXTM3U", then "#EXTINF:seconds,title" and path lines.
// Our lists are UTF-8 (no byte-order mark) with CR LF line ends. Lists of other programs may
// start with a byte-order mark, and older ones are in code page 936, so the encoding is
// decided line by line. Relative paths are taken from the list file's own folder.
#include "platform/file/InputLimits.h"
#include "platform/file/Path.h"
#include "platform/file/ReplaceFile.h"
#include "playlist/AsciiCase.h"
#include "playlist/FileTitle.h"
#include "playlist/PlayList.h"
#include "trackinfo/Cp936.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string kHeader = "#EXTM3U";
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Text-mode lines of a file, read a block at a time so that only the current line is held:
// LF, CR LF or CR ends a line, a last line without a line end still counts.
class LineReader {
  public:
    explicit LineReader(const std::string& path) {
        // Non-blocking open so that a FIFO named like a list cannot hang the caller.
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st;
        if (m_fd >= 0 && (fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0)
            fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    }
    ~LineReader() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool Failed() const { return m_failed; }

    // Passes over `prefix` when the file starts with it.
    void SkipPrefix(const std::string& prefix) {
        while (m_end - m_pos < prefix.size() && Fill()) {
        }
        if (std::string(m_buf.data() + m_pos, std::min(m_end - m_pos, prefix.size())) == prefix)
            m_pos += prefix.size();
    }

    // The next line; false at the end of the file or on a read error. LF, CR LF and CR
    // alone (lists of old Mac programs) end a line. A line longer than `limit` bytes is
    // returned cut after limit + 1 bytes; with `skipRest` the rest of it is passed over
    // without being held, otherwise it is not read at all.
    bool Next(std::string& line, size_t limit = std::string::npos, bool skipRest = false) {
        line.clear();
        bool any = false, cut = false;
        for (;;) {
            if (m_pos == m_end && !Fill())
                return any && !m_failed;
            if (m_afterCr) { // a CR ended the last line: an LF right after it belongs to it
                m_afterCr = false;
                if (m_buf[m_pos] == '\n' && ++m_pos == m_end)
                    continue;
            }
            any = true;
            const char* start = m_buf.data() + m_pos;
            const char* stop = m_buf.data() + m_end;
            const char* brk =
                std::find_if(start, stop, [](char c) { return c == '\n' || c == '\r'; });
            const size_t n = size_t(brk - start);
            if (!cut && line.size() + n > limit) {
                line.append(start, limit + 1 - line.size());
                if (!skipRest)
                    return true;
                cut = true;
            } else if (!cut) {
                line.append(start, n);
            }
            m_pos += n;
            if (brk != stop) {
                m_afterCr = *brk == '\r';
                ++m_pos;
                return true;
            }
        }
    }

  private:
    bool Fill() {
        if (m_fd < 0 || m_failed)
            return false;
        for (;;) {
            if (m_pos == m_end)
                m_pos = m_end = 0;
            if (m_end == m_buf.size())
                return false; // only SkipPrefix asks with data still held; never this much
            ssize_t r = ::read(m_fd, m_buf.data() + m_end, m_buf.size() - m_end);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                m_failed = true;
            if (r <= 0)
                return false;
            m_end += size_t(r);
            return true;
        }
    }

    int m_fd = -1;
    bool m_failed = false;
    bool m_afterCr = false;
    std::vector<char> m_buf = std::vector<char>(65536);
    size_t m_pos = 0, m_end = 0;
};

bool IsInfoLine(const std::string& line) {
    return StartsWithIgnoringCase(line, "#EXTINF");
}

// The entry number's character: '1' for the first entry, then on through the code table.
// Kept as the character of that code so the title stays valid UTF-8.
std::string NumberChar(int n) {
    unsigned code = (0x31u + unsigned(n)) % 256u;
    if (code < 0x80)
        return std::string(1, char(code));
    return {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
}

std::string OneLineTitle(const std::string& title) {
    std::string out;
    out.reserve(title.size());
    for (size_t i = 0; i < title.size(); ++i) {
        char c = title[i];
        if (c == '\r' && i + 1 < title.size() && title[i + 1] == '\n')
            continue; // CR LF is one break: one space
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return out;
}

// True for a path a list names relative to its own folder: not empty, not absolute, not
// a URL ("scheme://...") and not a Windows drive path, which are kept as they are written.
bool IsRelativePath(const std::string& p) {
    if (p.empty() || p[0] == '/')
        return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (p.size() >= 3 && letter(p[0]) && p[1] == ':' && (p[2] == '\\' || p[2] == '/'))
        return false;
    size_t scheme = p.find("://");
    if (scheme != std::string::npos && scheme > 0 && letter(p[0])) {
        const auto schemeChar = [&](char c) {
            return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        };
        if (std::all_of(p.begin(), p.begin() + long(scheme), schemeChar))
            return false;
    }
    return true;
}

// The folder of the list file, absolute.
std::string ListFolder(const std::string& listPath) {
    size_t slash = listPath.rfind('/');
    std::string folder = slash == std::string::npos ? "" : listPath.substr(0, slash + 1);
    return AbsolutePath(folder);
}

// Relative paths against the list's folder; local paths made lexically normal.
std::string Resolve(const std::string& folder, const std::string& p) {
    const bool local = IsRelativePath(p) || (!p.empty() && p[0] == '/');
    return local ? AbsolutePath(p, folder) : p;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A line's text as UTF-8: valid UTF-8 stays as it is; other bytes are code page 936.
std::string LineText(const std::string& raw) {
    return cp936::IsValidUtf8(raw) ? raw : cp936::ToUtf8(raw);
}

// A path line's path: as LineText, except that bytes naming an existing file as they stand
// are kept (a Linux file name may hold any bytes, Latin-1 ones for instance).
std::string EntryPath(const std::string& folder, const std::string& raw) {
    std::string asIs = Resolve(folder, raw);
    if (cp936::IsValidUtf8(raw) || Exists(asIs))
        return asIs;
    return Resolve(folder, cp936::ToUtf8(raw));
}

bool HoldsLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

} // namespace

int CPlayList::LoadM3U(const std::string& path, const Hook& onEntry, const LineHook& takeLine) {
    LineReader in(path);
    if (!in.IsOpen())
        return -1;
    // The header is judged from the first bytes: anything else is refused before more of
    // the file is read.
    in.SkipPrefix(kByteOrderMark);
    std::string line;
    if (!in.Next(line, kHeader.size() + 1))
        return in.Failed() ? -1 : 0;
    if (line != kHeader)
        return -1;

    const std::string folder = ListFolder(path);
    int n = 0;
    std::string pendingTitle, pendingLength;
    bool pending = false;
    int pendingSeconds = 0;
    while (in.Next(line, inputlimits::kMaxListLineBytes, true)) {
        // A line no real list holds (a path longer than the system opens, a title of more
        // than many thousand bytes) is malformed: it is passed over.
        if (line.size() >
            (IsInfoLine(line) ? inputlimits::kMaxListLineBytes : inputlimits::kMaxPathBytes))
            continue;
        if (takeLine && takeLine(line))
            continue;
        if (IsInfoLine(line)) {
            size_t colon = line.find(':');
            size_t comma = line.find(',');
            if (colon == std::string::npos || comma == std::string::npos)
                continue;
            // The seconds are read from the text after the colon up to and including the
            // comma, as a stream reads an int; unreadable text keeps the last value.
            std::string secondsText = comma > colon ? line.substr(colon + 1, comma - colon) : "";
            std::istringstream secondsIn(secondsText);
            int value = 0;
            if (secondsIn >> value)
                pendingSeconds = value;
            pendingTitle = LineText(line.substr(comma + 1));
            pendingLength = LengthText(pendingSeconds);
            pending = true;
            continue;
        }
        TrackItem item;
        item.path = EntryPath(folder, line);
        item.title = !pendingTitle.empty() ? pendingTitle : NumberChar(n) + FileTitle(item.path);
        item.length = !pendingLength.empty() ? pendingLength : "00:00";
        int row = AddItem(item);
        if (pending && pendingSeconds <= 0)
            ReadTrackInfo(row);
        ++n;
        pendingTitle.clear();
        pendingLength.clear();
        pending = false;
        if (onEntry)
            onEntry();
    }
    return in.Failed() ? -1 : n;
}

std::string CPlayList::FormatM3U(const std::vector<std::string>& comments, int* written) const {
    int rows = 0;
    std::string out = kHeader + "\r\n";
    for (const std::string& comment : comments)
        out += comment + "\r\n";
    for (int i = 0; i < GetCount(); ++i) {
        const TrackItem& item = m_items[size_t(i)];
        // A path with a line break cannot be one line: it is left out rather than
        // written as two wrong entries.
        if (HoldsLineBreak(item.path))
            continue;
        out += "#EXTINF:";
        out += GetTrackSeconds(i);
        out += ',';
        out += OneLineTitle(item.title);
        out += "\r\n";
        out += item.path;
        out += "\r\n";
        ++rows;
    }
    if (written)
        *written = rows;
    return out;
}

int CPlayList::SaveM3U(const std::string& path, const std::vector<std::string>& comments) const {
    int written = 0;
    const std::string out = FormatM3U(comments, &written);
    // A failed save leaves the old list whole.
    if (!ReplaceFileContents(path, out))
        return -1;
    return written;
}
