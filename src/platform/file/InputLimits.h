// How much of outside text the player takes: sizes no real file, list or desktop client
// reaches, so that a hostile list line or bus call costs bounded memory and time. Longer
// input is refused (a list line is skipped as malformed, a bus call gets an error).
#pragma once

#include <climits>
#include <cstddef>

namespace inputlimits {

// A path the system can open: PATH_MAX bytes with the terminator.
constexpr size_t kMaxPathBytes = PATH_MAX - 1;
// A title in a list's info line (a tag holds 30 bytes, a file name 255).
constexpr size_t kMaxTitleBytes = 64 * 1024;
// One line of a list: an info line with its seconds and the longest title, or a path.
constexpr size_t kMaxListLineBytes = kMaxTitleBytes + 64;
// A file:// URI of the longest path, every byte percent-encoded, with "file://localhost".
constexpr size_t kMaxUriBytes = 3 * kMaxPathBytes + 16;

} // namespace inputlimits
