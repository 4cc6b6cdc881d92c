#pragma once

#include <string>

// The file name of path without its folder and without its last extension (a leading dot
// of a hidden file's name is not an extension). Both '/' and '\' end a folder, so the
// Windows paths of imported lists get short titles too.
std::string FileTitle(const std::string& path);
