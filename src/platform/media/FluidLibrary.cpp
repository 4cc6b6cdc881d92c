/*
 * Loads the synthesizer library at run time and exposes it as a table of function pointers, so the
 * program can start without it. Fluid runs Load on its first call and returns the same result from
 * then on; a null result means the library cannot be used.
 */
#include "platform/media/FluidLibrary.h"

#include <dlfcn.h>

namespace media {

namespace {

// Stores the symbol's address with the type of the field it is given. dlsym knows no signatures,
// so each field's type must match the library's real function.
template <class Fn> bool Bind(void* lib, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    return fn != nullptr;
}

const FluidLibrary* Load() {
    // The file name is the library's soname, fixed when the program is built against it.
    void* lib = dlopen(MELODECK_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails at
    // this point and not in the middle of playback.
    if (!lib)
        return nullptr;
    static FluidLibrary f;
    // The chain stops at the first missing name and leaves the later fields unbound, which is why
    // the table is handed out only when every name was found.
    const bool ok = Bind(lib, "fluid_is_soundfont", f.is_soundfont) &&
                    Bind(lib, "fluid_set_log_function", f.set_log_function) &&
                    Bind(lib, "new_fluid_settings", f.new_settings) &&
                    Bind(lib, "delete_fluid_settings", f.delete_settings) &&
                    Bind(lib, "fluid_settings_setnum", f.settings_setnum) &&
                    Bind(lib, "fluid_settings_setint", f.settings_setint) &&
                    Bind(lib, "new_fluid_synth", f.new_synth) &&
                    Bind(lib, "delete_fluid_synth", f.delete_synth) &&
                    Bind(lib, "fluid_synth_sfload", f.sfload) &&
                    Bind(lib, "fluid_synth_get_sfont_by_id", f.get_sfont_by_id) &&
                    Bind(lib, "fluid_synth_add_sfont", f.add_sfont) &&
                    Bind(lib, "fluid_synth_remove_sfont", f.remove_sfont) &&
                    Bind(lib, "fluid_synth_system_reset", f.system_reset) &&
                    Bind(lib, "fluid_synth_noteon", f.noteon) &&
                    Bind(lib, "fluid_synth_noteoff", f.noteoff) &&
                    Bind(lib, "fluid_synth_key_pressure", f.key_pressure) &&
                    Bind(lib, "fluid_synth_cc", f.cc) &&
                    Bind(lib, "fluid_synth_program_change", f.program_change) &&
                    Bind(lib, "fluid_synth_channel_pressure", f.channel_pressure) &&
                    Bind(lib, "fluid_synth_pitch_bend", f.pitch_bend) &&
                    Bind(lib, "fluid_synth_sysex", f.sysex) &&
                    Bind(lib, "fluid_synth_write_float", f.write_float);
    // A library without one of them is not the one built against; it stays loaded (its
    // constructors have run) but is not used.
    return ok ? &f : nullptr;
}

} // namespace

const FluidLibrary* Fluid() {
    // Initialization of a local static runs once even when threads call together. A failed load is
    // kept as well, so a library installed later is noticed only after a restart.
    static const FluidLibrary* const library = Load();
    return library;
}

} // namespace media
