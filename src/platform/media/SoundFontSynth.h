// A synthesizer over the process's one loaded sound font, for the MIDI decoder element.
// Every call into any of them runs under one lock: the font's samples keep counts of the
// voices playing them, which the library updates without a lock of its own, and two
// synthesizers play the same font at once while one track hands over to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fluidsynth.h>
#include <memory>

namespace media {

struct FluidLibrary;

class SoundFontSynth {
  public:
    // A synthesizer at `rate` Hz with the shared font (loaded first if it is not yet, on the
    // caller's thread; a second caller meanwhile waits for the same load), or null when no
    // font can be loaded.
    static std::unique_ptr<SoundFontSynth> Create(double rate, double gain);
    // True once the shared font has loaded (Create then returns at once).
    static bool FontLoaded();
    ~SoundFontSynth();
    SoundFontSynth(const SoundFontSynth&) = delete;
    SoundFontSynth& operator=(const SoundFontSynth&) = delete;

    // One MIDI message (status byte first). `sounding`: false drops note-ons, so controllers
    // and programs catch up without starting notes.
    void Event(const uint8_t* message, size_t size, bool sounding = true);
    // `frames` stereo frames, interleaved.
    void Render(float* interleaved, int frames);
    // Every note and sound stops at once; controllers and programs back to their defaults.
    void SoundsOff();

  private:
    SoundFontSynth(const FluidLibrary& fluid, fluid_settings_t* settings, fluid_synth_t* synth,
                   fluid_sfont_t* font)
        : m_fluid(fluid), m_settings(settings), m_synth(synth), m_font(font) {}

    const FluidLibrary& m_fluid;
    fluid_settings_t* m_settings;
    fluid_synth_t* m_synth;
    fluid_sfont_t* m_font; // the shared font: removed again before the synthesizer is freed
};

} // namespace media
