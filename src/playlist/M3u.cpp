// Extended M3U lists: "#EXTM3U", then "#EXTINF:seconds,title" and path lines.
// Files are UTF-8 and written with CR LF; a file that is not valid UTF-8 is taken to be
// in code page 936, as the lists of older players are.
#include "platform/file/ReplaceFile.h"
#include "playlist/AsciiCase.h"
#include "playlist/FileTitle.h"
#include "playlist/PlayList.h"
#include "trackinfo/Cp936.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ReadWholeFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            ::close(fd);
            return false;
        }
        if (r == 0)
            break;
        out.append(buf, size_t(r));
    }
    ::close(fd);
    return true;
}

// Splits text-mode lines: LF ends a line, a CR before it is dropped, a last line without
// LF still counts.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string::npos ? text.size() : lf;
        size_t stop =
            (lf != std::string::npos && end > start && text[end - 1] == '\r') ? end - 1 : end;
        lines.push_back(text.substr(start, stop - start));
        if (lf == std::string::npos)
            break;
        start = lf + 1;
    }
    return lines;
}

bool IsInfoLine(const std::string& line) {
    return StartsWithIgnoringCase(line, "#EXTINF");
}

std::string LengthText(int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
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

} // namespace

int CPlayList::LoadM3U(const std::string& path, const Hook& onEntry) {
    std::string text;
    if (!ReadWholeFile(path, text))
        return -1;
    if (!cp936::IsValidUtf8(text))
        text = cp936::ToUtf8(text);
    std::vector<std::string> lines = SplitLines(text);
    if (lines.empty())
        return 0;
    if (lines[0] != "#EXTM3U")
        return -1;

    int n = 0;
    std::string pendingTitle, pendingLength;
    bool pending = false;
    int pendingSeconds = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsInfoLine(line)) {
            size_t colon = line.find(':');
            size_t comma = line.find(',');
            if (colon == std::string::npos || comma == std::string::npos)
                continue;
            // The seconds are read from the text after the colon up to and including the
            // comma, as a stream reads an int; unreadable text keeps the last value.
            std::string secondsText = comma > colon ? line.substr(colon + 1, comma - colon) : "";
            std::istringstream in(secondsText);
            int value = 0;
            if (in >> value)
                pendingSeconds = value;
            pendingTitle = line.substr(comma + 1);
            pendingLength = LengthText(pendingSeconds);
            pending = true;
            continue;
        }
        TrackItem item;
        item.title = !pendingTitle.empty() ? pendingTitle : NumberChar(n) + FileTitle(line);
        item.length = !pendingLength.empty() ? pendingLength : "00:00";
        item.path = line;
        int row = AddItem(item);
        if (pending && pendingSeconds <= 0)
            UpdateTrackInfo(row);
        ++n;
        pendingTitle.clear();
        pendingLength.clear();
        pending = false;
        if (onEntry)
            onEntry();
    }
    return n;
}

int CPlayList::SaveM3U(const std::string& path) const {
    int count = GetCount();
    std::string out = "#EXTM3U\r\n";
    for (int i = 0; i < count; ++i) {
        out += "#EXTINF:" + GetTrackSeconds(i) + "," + OneLineTitle(GetTrackTitle(i)) + "\r\n";
        out += GetTrackPath(i) + "\r\n";
    }
    // A failed save leaves the old list whole.
    if (!ReplaceFileContents(path, out))
        return -1;
    return count;
}
