/*
 * Builds absolute paths by text alone: a relative path is joined to a base directory, then Normal
 * splits the result at slashes and rebuilds it from the parts that count.
 */
#include "platform/file/Path.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        // ERANGE means the buffer was too small, so it doubles and tries again; other errors give
        // up.
        if (errno != ERANGE)
            return std::string();
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

namespace {

// An absolute path without "." and ".." parts or empty ones.
std::string Normal(const std::string& absolute) {
    // Works as a stack: "/a/./b//../c" pushes a and b, drops b at "..", then pushes c, giving
    // "/a/c".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t slash = absolute.find('/', start);
        if (slash == std::string::npos)
            slash = absolute.size();
        const std::string part = absolute.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    if (parts.empty())
        return "/";
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out;
}

} // namespace

std::string AbsolutePath(const std::string& path, const std::string& cwd) {
    if (!path.empty() && path[0] == '/')
        return Normal(path);
    // An unknown working directory counts as the root. Joining "/" and "x" gives "//x", whose
    // empty part Normal drops.
    const std::string base = cwd.empty() ? "/" : cwd;
    return Normal(path.empty() ? base : base + "/" + path);
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return Normal(path);
    return AbsolutePath(path, CurrentDirectory());
}
