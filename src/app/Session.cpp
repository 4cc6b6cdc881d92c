/*
 * Turns a playlist and its current track into M3U text and back. Writing builds one marker line
 * for the current track, hands it to the playlist's own formatter and replaces the file with the
 * result. Reading gives the loader a hook that picks out the marker line while the rows load, then
 * checks its index against the row count. A file that does not load is renamed out of the way, and
 * the result tells the caller whether that worked.
 */
#include "app/Session.h"

#include "platform/file/ReplaceFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kPrefix = "#MELODECK-CURRENT:";
constexpr int kMaxSetAsideNames = 100;

// A name's place here is its enum value, both for writing and for reading, so the two must change
// together.
const char* const kStates[] = {"stopped", "playing", "paused"}; // as SessionCurrent::State

// Decimal digits only, at most `maxDigits` of them.
bool ReadDigits(const std::string& s, size_t maxDigits, long long& value) {
    // Callers allow at most 9 digits, so the value stays within 999999999 and fits an int.
    if (s.empty() || s.size() > maxDigits)
        return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// "seconds[.fraction]", read without the locale (a comma may be its decimal mark).
bool ReadSeconds(const std::string& s, double& seconds) {
    const size_t dot = s.find('.');
    long long whole = 0, fraction = 0;
    if (!ReadDigits(s.substr(0, dot), 9, whole))
        return false;
    seconds = double(whole);
    if (dot == std::string::npos)
        return true;
    const std::string digits = s.substr(dot + 1);
    if (!ReadDigits(digits, 9, fraction))
        return false;
    // Dividing by a power of ten taken from the digit count keeps leading zeros: "1.05" adds 5 /
    // 100, not 5 / 10.
    seconds += double(fraction) / std::pow(10.0, double(digits.size()));
    return true;
}

// Renames `path` to the first name of path + ".damaged", ".damaged.1", ... that is free,
// never over another file.
bool SetAside(const std::string& path, std::string& to) {
    for (int i = 0; i < kMaxSetAsideNames; ++i) {
        to = path + ".damaged" + (i == 0 ? "" : "." + std::to_string(i));
        // The flag makes the check and the rename one step, so a file created meanwhile is not
        // overwritten; EEXIST moves on to the next name.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EINVAL) { // a file system without the flag: look first
            struct stat st;
            if (lstat(to.c_str(), &st) != 0 && errno == ENOENT &&
                std::rename(path.c_str(), to.c_str()) == 0)
                return true;
            continue;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

std::string SessionPath(const std::string& baseDir) {
    return baseDir + "/session.m3u8";
}

std::string FormatSessionLine(const SessionCurrent& current) {
    // NaN, infinite and negative positions become 0, and the cap keeps the whole seconds within
    // the nine digits ReadSeconds accepts.
    const double position = std::isfinite(current.position) && current.position > 0
                                ? std::min(current.position, 999999999.0)
                                : 0.0;
    // Printing whole milliseconds as two integers keeps the locale's decimal mark out: 12.3456
    // becomes 12346, then "12.346".
    const long long ms = std::llround(position * 1000.0);
    char text[96];
    std::snprintf(text, sizeof text, "index=%d,position=%lld.%03lld,state=%s", current.index,
                  ms / 1000, ms % 1000, kStates[current.state]);
    return kPrefix + text;
}

bool ParseSessionLine(const std::string& line, SessionCurrent& current) {
    if (line.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    // Fields go into a local copy, so a line refused halfway leaves the caller's value alone.
    // Position and state may be missing and then keep their defaults; a repeated key takes its
    // last value.
    SessionCurrent read;
    bool hasIndex = false;
    std::istringstream fields(line.substr(kPrefix.size()));
    for (std::string field; std::getline(fields, field, ',');) {
        const size_t eq = field.find('=');
        if (eq == std::string::npos)
            return false;
        const std::string key = field.substr(0, eq);
        const std::string value = field.substr(eq + 1);
        if (key == "index") {
            long long index = 0;
            if (!ReadDigits(value, 9, index))
                return false;
            read.index = int(index);
            hasIndex = true;
        } else if (key == "position") {
            if (!ReadSeconds(value, read.position))
                return false;
        } else if (key == "state") {
            int state = 0;
            while (state < 3 && value != kStates[state])
                ++state;
            if (state == 3)
                return false;
            read.state = SessionCurrent::State(state);
        }
    }
    if (!hasIndex)
        return false;
    current = read;
    return true;
}

std::string FormatSession(const CPlayList& list, const SessionCurrent& current) {
    std::vector<std::string> comments;
    if (current.index >= 0 && current.index < list.GetCount()) {
        // A row whose path holds a line break is left out of the list: the rows after it
        // move up by one.
        SessionCurrent written = current;
        bool kept = true;
        // With current row 5 and line breaks in rows 1 and 3, the written index is 3. If row 5
        // itself has one, no marker line is written.
        for (int row = 0; row <= current.index; ++row) {
            const bool breaks = list.GetTrackPath(row).find_first_of("\r\n") != std::string::npos;
            if (breaks && row < current.index)
                --written.index;
            else if (breaks)
                kept = false;
        }
        if (kept)
            comments.push_back(FormatSessionLine(written));
    }
    return list.FormatM3U(comments);
}

bool WriteSession(const std::string& path, const CPlayList& list, const SessionCurrent& current) {
    return ReplaceFileContents(path, FormatSession(list, current));
}

SessionRead ReadSession(const std::string& path, const SessionLoader& load, SessionCurrent& current,
                        std::string* setAsideAs) {
    current = SessionCurrent();
    struct stat st;
    // lstat sees a link even when its target is gone, so a dangling link is set aside, not taken
    // for a missing file.
    if (lstat(path.c_str(), &st) != 0)
        return SessionRead::kNone;
    // A link is followed: to a regular file it is read as that file.
    const bool regular =
        stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxSessionBytes;
    bool taken = false;
    SessionCurrent read;
    const CPlayList::LineHook takeLine = [&](const std::string& line) {
        if (line.compare(0, kPrefix.size(), kPrefix) != 0)
            return false;
        // The first marker line that parses wins; a bad one leaves `read` untouched, so a later
        // one can still count.
        if (!taken)
            taken = ParseSessionLine(line, read);
        return true;
    };
    const int rows = regular ? load(path, takeLine) : -1;
    if (rows >= 0) {
        // Index 5 with 5 rows names no row, so `current` keeps its reset value.
        if (read.index < rows)
            current = read;
        return SessionRead::kLoaded;
    }
    std::string to;
    const bool moved = SetAside(path, to);
    if (setAsideAs)
        *setAsideAs = moved ? to : std::string();
    return moved ? SessionRead::kSetAside : SessionRead::kStuck;
}
