// Paths against the working directory, made lexically normal: nothing is resolved on disk
// (symbolic links stay as they are, and a file that does not exist is still a path).
#pragma once

#include <string>

// The working directory, however long (empty when it cannot be read).
std::string CurrentDirectory();

// `path` made absolute against `cwd` (`cwd` itself for an empty path) and lexically
// normal: no "." or ".." parts and no repeated or trailing '/' ("/" stays "/"). ".." at
// the root stays at the root.
std::string AbsolutePath(const std::string& path, const std::string& cwd);

// The same against the working directory, which is read only for a relative path.
std::string AbsolutePath(const std::string& path);
