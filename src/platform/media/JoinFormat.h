// What a file decodes to, as far as its header tells without building a graph: enough to
// know whether the sound server's stream can carry it right after another file unchanged. A
// change of format makes the audio sink open a new stream, which drops what the old one still
// held, so a gapless hand-over is only offered between files of one format.
#pragma once

#include <string>

namespace media {

// A key that is equal for two files only when both are known to decode to the same format:
// "midi" for a Standard MIDI File (bare or in a RIFF RMID), "wave:" and the fields of the fmt
// chunk that decide the decoded format for a wave file. Empty when the header says nothing
// (another kind of file, a cut or unreadable one).
std::string JoinFormat(const char* path);

} // namespace media
