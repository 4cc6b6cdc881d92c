#include "app/Config.h"

#include "platform/file/FileIo.h"
#include "platform/file/ReplaceFile.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxLine = 499;
// Four lines of at most kMaxLine characters fit many times over.
constexpr size_t kMaxRead = 8192;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// atoi without its undefined overflow: white space, an optional sign, digits up to the
// first other character; no digits give 0. The value saturates at +-2^63.
long long Atoll(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    unsigned long long v = 0;
    const unsigned long long limit = negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        unsigned d = unsigned(s[i] - '0');
        v = (v > (limit - d) / 10) ? limit : v * 10 + d;
    }
    return negative ? static_cast<long long>(0 - v) : static_cast<long long>(v);
}

int AtoiInt(const std::string& s) {
    long long v = Atoll(s);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// The play mode is written unsigned: a value read back wraps to 32 bits, so that a
// negative mode written as 4294967295 reads as the same mode again.
uint32_t AtoiUnsigned(const std::string& s) {
    return static_cast<uint32_t>(Atoll(s));
}

// The first kMaxRead bytes of a regular file. The open does not wait (a FIFO named
// config.cfg has no writer), and only a regular file is read: never a device without end.
bool ReadHead(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        text.resize(kMaxRead);
        text.resize(ReadFileAt(fd, text.data(), text.size(), 0));
    }
    ::close(fd);
    return ok;
}

} // namespace

int FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? 1 : 0;
}

std::string ConfigPath(const std::string& baseDir) {
    return baseDir + "/config.cfg";
}

int LoadConfig(const std::string& baseDir, ConfigSettings& settings) {
    static const char* const kKeys[4] = {"WndPosition:", "TopMost:", "PlayList:", "PlayMode:"};
    ConfigSettings read = settings;
    std::string path = ConfigPath(baseDir);
    std::string text;
    bool ok = FileExists(path) == 1 && ReadHead(path, text);
    std::istringstream in(text);
    for (int k = 0; ok && k < 4; ++k) {
        std::string line;
        if (!std::getline(in, line)) {
            ok = false;
            break;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxLine)
            line.resize(kMaxLine);
        std::string key = kKeys[k];
        if (line.empty() || line.find(key) == std::string::npos) {
            ok = false;
            break;
        }
        // The value starts after as many characters as the key has, wherever the key was.
        std::string value = line.substr(key.size());
        switch (k) {
        case 0: {
            for (char& c : value)
                if (c == ',')
                    c = ' ';
            std::istringstream tokens(value);
            std::string first, second;
            tokens >> first >> second; // a missing token stays empty and gives 0
            read.x = AtoiInt(first);
            read.y = AtoiInt(second);
            break;
        }
        case 1:
            read.topMost = AtoiInt(value);
            break;
        case 2:
            read.showPlayList = AtoiInt(value);
            break;
        default:
            read.playMode = AtoiUnsigned(value);
            break;
        }
    }
    settings = ok ? read : ConfigSettings();
    return ok ? 1 : 0;
}

std::string FormatConfig(const ConfigSettings& settings) {
    std::ostringstream out;
    out << "WndPosition:" << settings.x << "," << settings.y << "\r\n"
        << "TopMost:" << settings.topMost << "\r\n"
        << "PlayList:" << settings.showPlayList << "\r\n"
        << "PlayMode:" << settings.playMode << "\r\n";
    return out.str();
}

bool SaveConfig(const std::string& baseDir, const ConfigSettings& settings) {
    return ReplaceFileContents(ConfigPath(baseDir), FormatConfig(settings));
}
