// The MIDI decoder element of the media graph: it plays the MIDI events that the framework's
// MIDI parser reads from a file through a synthesizer over the process's one sound font, so
// a MIDI track starts without loading the font again. It ranks above the framework's own
// fluidsynth decoder, which stays the fallback.
#pragma once

namespace media {

// Registers the element with the framework (once per process, after it has started).
bool RegisterMidiSynthDecoder();

} // namespace media
