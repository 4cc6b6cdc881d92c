// Saving a file so that a failed save never destroys the previous one.
#pragma once

#include <string>

// Writes `data` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`. A symbolic link is followed to its final target, which is replaced in its own
// folder, so the link stays a link; only links of the user saving (or of root) are
// followed. A regular file that is replaced keeps its permission bits. On any failure
// (also a dangling link, a link loop, another user's link, or a target that exists but is
// not a regular file) the temporary file is removed, `path` and any link are left as they
// were, errno says why, and the result is false.
bool ReplaceFileContents(const std::string& path, const std::string& data);
