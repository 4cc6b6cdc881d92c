// Saving a file so that a failed save never destroys the previous one.
#pragma once

#include <string>

// Writes `data` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`. A regular file that is replaced keeps its permissions. On any failure the
// temporary file is removed, `path` is left as it was, and the result is false.
bool ReplaceFileContents(const std::string& path, const std::string& data);
