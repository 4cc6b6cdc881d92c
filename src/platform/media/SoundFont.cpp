#include "platform/media/SoundFont.h"

#include "platform/media/FluidLibrary.h"
#include "platform/media/SoundFontSynth.h"

#include <atomic>
#include <mutex>
#include <sys/stat.h>

namespace media {

namespace {

// The installed General MIDI fonts (fluid-soundfont-gm, then the system's default choice).
const char* const kInstalledFonts[] = {"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                       "/usr/share/sounds/sf2/default-GM.sf2"};

// The synthesizer that loaded the font and owns it. It is never freed: the font it holds
// is shared by every MIDI graph of the process, up to its end.
struct Keeper {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_sfont_t* font = nullptr;
};

std::mutex g_loadLock; // guards the paths and the keeper's making
std::vector<std::string> g_paths(std::begin(kInstalledFonts), std::end(kInstalledFonts));
Keeper* g_keeper = nullptr;
std::atomic<int> g_loads{0};
std::mutex g_synthLock; // every call into a synthesizer that plays the shared font

// A regular file with a sound font's header (read before the whole file is).
bool IsSoundFont(const FluidLibrary& f, const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           f.is_soundfont(path.c_str());
}

// Without the library no file can be played as a font, so none is found.
std::string FindLocked() {
    const FluidLibrary* f = Fluid();
    if (!f)
        return {};
    for (const std::string& path : g_paths)
        if (IsSoundFont(*f, path))
            return path;
    return {};
}

// The shared font, loaded on the first call that finds one; null when none loads (tried
// again next time: the font may be installed meanwhile).
fluid_sfont_t* SharedFont() {
    std::lock_guard<std::mutex> guard(g_loadLock);
    if (g_keeper)
        return g_keeper->font;
    const std::string path = FindLocked();
    if (path.empty())
        return nullptr;
    // The library warns on stderr about every channel left without a preset, as happens
    // each time a synthesizer gives the shared font back.
    const FluidLibrary& f = *Fluid(); // found a font: the library is loaded
    f.set_log_function(FLUID_WARN, nullptr, nullptr);
    auto* keeper = new Keeper;
    keeper->settings = f.new_settings();
    // Only the font's directory is read now; an instrument's samples are read when a
    // channel first selects it, and let go when no synthesizer uses it. Loading the whole
    // General MIDI font took over half a second of a core on the first MIDI start and kept
    // some 125 MiB of samples resident that a piece uses a few of.
    if (keeper->settings)
        f.settings_setint(keeper->settings, "synth.dynamic-sample-loading", 1);
    keeper->synth = keeper->settings ? f.new_synth(keeper->settings) : nullptr;
    const int id = keeper->synth ? f.sfload(keeper->synth, path.c_str(), 1) : FLUID_FAILED;
    keeper->font = id == FLUID_FAILED ? nullptr : f.get_sfont_by_id(keeper->synth, id);
    if (!keeper->font) {
        if (keeper->synth)
            f.delete_synth(keeper->synth);
        if (keeper->settings)
            f.delete_settings(keeper->settings);
        delete keeper;
        return nullptr;
    }
    g_loads.fetch_add(1, std::memory_order_relaxed);
    g_keeper = keeper;
    return keeper->font;
}

} // namespace

void SetSoundFontPaths(std::vector<std::string> paths) {
    std::lock_guard<std::mutex> guard(g_loadLock);
    g_paths = std::move(paths);
}

std::string FindSoundFont() {
    std::lock_guard<std::mutex> guard(g_loadLock);
    return FindLocked();
}

int SoundFontLoads() {
    return g_loads.load(std::memory_order_relaxed);
}

bool SoundFontSynth::FontLoaded() {
    return SoundFontLoads() > 0;
}

std::unique_ptr<SoundFontSynth> SoundFontSynth::Create(double rate, double gain) {
    fluid_sfont_t* font = SharedFont();
    if (!font)
        return nullptr;
    const FluidLibrary& f = *Fluid();
    fluid_settings_t* settings = f.new_settings();
    if (!settings)
        return nullptr;
    f.settings_setnum(settings, "synth.sample-rate", rate);
    f.settings_setnum(settings, "synth.gain", gain);
    std::lock_guard<std::mutex> guard(g_synthLock);
    fluid_synth_t* synth = f.new_synth(settings);
    if (!synth || f.add_sfont(synth, font) == FLUID_FAILED) {
        if (synth)
            f.delete_synth(synth);
        f.delete_settings(settings);
        return nullptr;
    }
    return std::unique_ptr<SoundFontSynth>(new SoundFontSynth(f, settings, synth, font));
}

SoundFontSynth::~SoundFontSynth() {
    std::lock_guard<std::mutex> guard(g_synthLock);
    // No voice may hold the font's samples when it is given back, and a synthesizer frees
    // the fonts it still has.
    m_fluid.system_reset(m_synth);
    m_fluid.remove_sfont(m_synth, m_font);
    m_fluid.delete_synth(m_synth);
    m_fluid.delete_settings(m_settings);
}

void SoundFontSynth::Event(const uint8_t* message, size_t size, bool sounding) {
    if (size == 0)
        return;
    const int status = message[0];
    const int channel = status & 0x0f;
    const int p1 = size > 1 ? message[1] & 0x7f : 0;
    const int p2 = size > 2 ? message[2] & 0x7f : 0;
    std::lock_guard<std::mutex> guard(g_synthLock);
    switch (status & 0xf0) {
    case 0x80:
        m_fluid.noteoff(m_synth, channel, p1);
        break;
    case 0x90:
        if (p2 == 0)
            m_fluid.noteoff(m_synth, channel, p1);
        else if (sounding)
            m_fluid.noteon(m_synth, channel, p1, p2);
        break;
    case 0xa0:
        m_fluid.key_pressure(m_synth, channel, p1, p2);
        break;
    case 0xb0:
        m_fluid.cc(m_synth, channel, p1, p2);
        break;
    case 0xc0:
        m_fluid.program_change(m_synth, channel, p1);
        break;
    case 0xd0:
        m_fluid.channel_pressure(m_synth, channel, p1);
        break;
    case 0xe0:
        m_fluid.pitch_bend(m_synth, channel, (p2 << 7) | p1);
        break;
    default: { // system messages: only exclusive ones reach the synthesizer, unframed
        size_t length = size - 1;
        if (length > 0 && message[size - 1] == 0xf7)
            --length;
        if ((status == 0xf0 || status == 0xf7) && length > 0)
            m_fluid.sysex(m_synth, reinterpret_cast<const char*>(message + 1),
                          static_cast<int>(length), nullptr, nullptr, nullptr, 0);
        break;
    }
    }
}

void SoundFontSynth::Render(float* interleaved, int frames) {
    std::lock_guard<std::mutex> guard(g_synthLock);
    m_fluid.write_float(m_synth, frames, interleaved, 0, 2, interleaved, 1, 2);
}

void SoundFontSynth::SoundsOff() {
    std::lock_guard<std::mutex> guard(g_synthLock);
    m_fluid.system_reset(m_synth);
}

} // namespace media
