#include "platform/file/Path.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return std::string();
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

std::string AbsolutePath(const std::string& path, const std::string& cwd) {
    if (path.empty())
        return cwd;
    if (path[0] == '/')
        return path;
    if (cwd.empty() || cwd.back() == '/')
        return cwd + path;
    return cwd + "/" + path;
}
