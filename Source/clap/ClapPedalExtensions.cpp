// The CLAP extension tables the pedal offers, each entry a call into the
// instance. A null instance (a host passing a foreign pointer it made
// itself) is refused rather than followed.

#include "ClapPedal.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <cstring>

namespace
{
// Turns the table's plug-in pointer into its instance and runs one call on it. Result is deduced
// from the refusal, so that argument must have the type the table entry returns: 0u for a count or
// a length in samples, false for a yes-or-no call. The call may capture its arguments by reference
// because it runs before this returns; the table entries themselves capture nothing, which is what
// lets them convert to plain C function pointers.
template <typename Result, typename Call>
Result withPedal (const clap_plugin_t* plugin, Result refusal, Call call)
{
    auto* pedal = ClapPedal::from (plugin);
    return pedal != nullptr ? call (*pedal) : refusal;
}

// The entries are matched to the struct's members by position, so their order must stay count,
// info, value, value to text, text to value, flush. The pointers turned into references are tested
// first: with a null info the && yields false before the instance is even looked up. The display
// pointers have no test here and reach the pedal as given. flush returns nothing, so its lambda
// returns a 0 that is dropped, just to give withPedal a Result.
const clap_plugin_params_t params {
    [] (const clap_plugin_t* p) { return withPedal (p, 0u, [] (ClapPedal& pedal) { return pedal.parameterCount(); }); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    { return info != nullptr && withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.parameterInfo (index, *info); }); },
    [] (const clap_plugin_t* p, clap_id id, double* value)
    { return value != nullptr && withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.parameterValue (id, *value); }); },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.parameterText (id, value, display, size); }); },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value)
    { return value != nullptr && withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.parameterFromText (id, display, *value); }); },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    { withPedal (p, 0, [&] (ClapPedal& pedal) { pedal.flush (in, out); return 0; }); },
};

// Streams stay pointers all the way, so a null one reaches saveState or loadState instead of being
// turned away here.
const clap_plugin_state_t state {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.saveState (stream); }); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.loadState (stream); }); },
};

// The refusal of 0u makes an unknown instance look like one without ports, so a host that counts
// first has no index to ask about.
const clap_plugin_audio_ports_t audioPorts {
    [] (const clap_plugin_t* p, bool isInput)
    { return withPedal (p, 0u, [&] (ClapPedal& pedal) { return pedal.audioPortCount (isInput); }); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    { return info != nullptr && withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.audioPortInfo (index, isInput, *info); }); },
};

// The get entry takes an index below the count, while select takes the id that get wrote into the
// config; the two numbers need not be equal.
const kr9_clap_plugin_audio_ports_config_t portConfigs {
    [] (const clap_plugin_t* p) { return withPedal (p, 0u, [] (ClapPedal& pedal) { return pedal.portConfigCount(); }); },
    [] (const clap_plugin_t* p, uint32_t index, kr9_clap_audio_ports_config_t* config)
    { return config != nullptr && withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.portConfig (index, *config); }); },
    [] (const clap_plugin_t* p, clap_id id)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.selectPortConfig (id); }); },
};

// In samples; a refused call reads as no delay.
const clap_plugin_latency_t latency {
    [] (const clap_plugin_t* p) { return withPedal (p, 0u, [] (ClapPedal& pedal) { return pedal.latency(); }); },
};

// A refused call answers 0, which means no tail, as large values would mean an endless one.
const kr9_clap_plugin_tail_t tail {
    [] (const clap_plugin_t* p) { return withPedal (p, 0u, [] (ClapPedal& pedal) { return pedal.tail(); }); },
};

// Fifteen entries matched by position, several with the same signature, so two swapped ones (get
// size and adjust size, or show and hide) would still compile. The width and height pointers are
// handed on untested. The entries that answer without withPedal give the same result for every
// instance: no resize hints, no transient window, and a suggested title that is ignored.
const clap_plugin_gui_t gui {
    [] (const clap_plugin_t* p, const char* api, bool isFloating)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.guiSupports (api, isFloating); }); },
    [] (const clap_plugin_t* p, const char** api, bool* isFloating)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.guiPreferredApi (api, isFloating); }); },
    [] (const clap_plugin_t* p, const char* api, bool isFloating)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.guiCreate (api, isFloating); }); },
    [] (const clap_plugin_t* p) { withPedal (p, 0, [] (ClapPedal& pedal) { pedal.guiDestroy(); return 0; }); },
    [] (const clap_plugin_t* p, double scale)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.guiSetScale (scale); }); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.guiGetSize (width, height); }); },
    [] (const clap_plugin_t* p) { return withPedal (p, false, [] (ClapPedal& pedal) { return pedal.guiCanResize(); }); },
    [] (const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.guiAdjustSize (width, height); }); },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.guiSetSize (width, height); }); },
    [] (const clap_plugin_t* p, const clap_window_t* window)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.guiSetParent (window); }); },
    // Embedded only: there is no floating window to keep above another.
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return withPedal (p, false, [] (ClapPedal& pedal) { return pedal.guiShow(); }); },
    [] (const clap_plugin_t* p) { return withPedal (p, false, [] (ClapPedal& pedal) { return pedal.guiHide(); }); },
};

// One entry serves every timer the instance registered; the id is passed on so that onTimer can
// tell them apart.
const clap_plugin_timer_support_t timerSupport {
    [] (const clap_plugin_t* p, clap_id timerId) { withPedal (p, 0, [&] (ClapPedal& pedal) { pedal.onTimer (timerId); return 0; }); },
};

// The event flags are dropped, so onFd learns which descriptor woke but not whether it was for
// reading, writing or an error.
const kr9_clap_plugin_posix_fd_support_t fdSupport {
    [] (const clap_plugin_t* p, int fd, kr9_clap_posix_fd_flags_t) { withPedal (p, 0, [&] (ClapPedal& pedal) { pedal.onFd (fd); return 0; }); },
};

// Location and key are passed on as they come, null included, since null is the proper location
// for presets inside the plug-in.
const kr9_clap_plugin_preset_load_t presetLoad {
    [] (const clap_plugin_t* p, uint32_t kind, const char* location, const char* key)
    { return withPedal (p, false, [&] (ClapPedal& pedal) { return pedal.loadPreset (kind, location, key); }); },
};

// One row of the lookup below. The tables have different types, so they are held as untyped
// pointers and the host casts back by id; an id paired with the wrong table would compile and make
// the host call through the wrong layout.
struct Extension
{
    const char* id;
    const void* table;
};

// Rows hold the addresses of constants with static storage, so a pointer given to a host stays
// valid while the library is loaded. The two preset-load ids share one table, which serves hosts
// that know either name. An extension left out here is not offered, even if its table exists
// above.
const Extension extensions[] {
    { CLAP_EXT_PARAMS, &params },
    { CLAP_EXT_STATE, &state },
    { CLAP_EXT_AUDIO_PORTS, &audioPorts },
    { KR9_CLAP_EXT_AUDIO_PORTS_CONFIG, &portConfigs },
    { CLAP_EXT_LATENCY, &latency },
    { KR9_CLAP_EXT_TAIL, &tail },
    { CLAP_EXT_GUI, &gui },
    { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
    { KR9_CLAP_EXT_POSIX_FD_SUPPORT, &fdSupport },
    { KR9_CLAP_EXT_PRESET_LOAD, &presetLoad },
    { KR9_CLAP_EXT_PRESET_LOAD_COMPAT, &presetLoad },
};
} // namespace

// Searches row by row and compares text, since the host's id string lives at another address than
// ours. The id must be a terminated string, not null, because strcmp reads it. For example, the
// tail id passes over five rows and matches the sixth.
const void* kr9ClapExtension (const char* id)
{
    for (const auto& extension : extensions)
        if (std::strcmp (extension.id, id) == 0)
            return extension.table;
    // An unknown id is an ordinary answer: hosts probe for extensions and take nullptr as not
    // offered.
    return nullptr;
}
