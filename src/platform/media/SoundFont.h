// The General MIDI sound font that MIDI files are played with. It is loaded once per process,
// the first time a MIDI file needs it, and every synthesizer plays that one copy.
#pragma once

#include <string>
#include <vector>

namespace media {

// The synthesizer's master gain. The library's 0.2 plays a piano line at velocity 100 near
// -38 dBFS RMS, some 30 dB below other music; 0.6 brings it to about -28 dBFS and leaves a
// dense tutti (23 notes of nine instruments at velocity 80) below -2 dBFS at its peaks.
constexpr double kSynthGain = 0.6;

// The font files tried in order: the installed General MIDI fonts unless set. Setting them
// matters only before the first font has loaded; a loaded font stays for the process.
void SetSoundFontPaths(std::vector<std::string> paths);
// The first of them that is a sound font file, or "" when none is.
std::string FindSoundFont();
// How many times this process has loaded a sound font (at most once while it plays MIDI).
int SoundFontLoads();

} // namespace media
