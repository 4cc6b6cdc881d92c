// The FluidSynth library, loaded the first time a MIDI file is played rather than with the
// program: it brings some thirty libraries of its own (sound systems, codecs, SDL), whose
// loading and relocation would otherwise delay every start.
#pragma once

#include <fluidsynth.h>

namespace media {

// The library's functions the synthesizer uses, one pointer each.
struct FluidLibrary {
    decltype(&::fluid_is_soundfont) is_soundfont;
    decltype(&::fluid_set_log_function) set_log_function;
    decltype(&::new_fluid_settings) new_settings;
    decltype(&::delete_fluid_settings) delete_settings;
    decltype(&::fluid_settings_setnum) settings_setnum;
    decltype(&::fluid_settings_setint) settings_setint;
    decltype(&::new_fluid_synth) new_synth;
    decltype(&::delete_fluid_synth) delete_synth;
    decltype(&::fluid_synth_sfload) sfload;
    decltype(&::fluid_synth_get_sfont_by_id) get_sfont_by_id;
    decltype(&::fluid_synth_add_sfont) add_sfont;
    decltype(&::fluid_synth_remove_sfont) remove_sfont;
    decltype(&::fluid_synth_system_reset) system_reset;
    decltype(&::fluid_synth_noteon) noteon;
    decltype(&::fluid_synth_noteoff) noteoff;
    decltype(&::fluid_synth_key_pressure) key_pressure;
    decltype(&::fluid_synth_cc) cc;
    decltype(&::fluid_synth_program_change) program_change;
    decltype(&::fluid_synth_channel_pressure) channel_pressure;
    decltype(&::fluid_synth_pitch_bend) pitch_bend;
    decltype(&::fluid_synth_sysex) sysex;
    decltype(&::fluid_synth_write_float) write_float;
};

// The library, loaded on the first call (safe from any thread); null when it cannot be
// loaded or lacks a function, and then on every later call too. It stays loaded.
const FluidLibrary* Fluid();

} // namespace media
