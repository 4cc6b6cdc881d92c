// Paths against the working directory. Nothing is resolved on disk: "." and ".." stay,
// and a file that does not exist is still a path.
#pragma once

#include <string>

// The working directory, however long (empty when it cannot be read).
std::string CurrentDirectory();

// `path` made absolute against `cwd` (unchanged when it already is; `cwd` itself for an
// empty path).
std::string AbsolutePath(const std::string& path, const std::string& cwd);
