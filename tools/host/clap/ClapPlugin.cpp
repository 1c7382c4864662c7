/*
 * Drives one plug-in instance through its life and forwards the host's calls to it. create()
 * builds the object, has the plug-in made and initialised against its host struct, and then looks
 * up the extension pointers that later calls test for null. The active, processing and
 * editorCreated flags record what has been started, so that teardown undoes just that, in reverse.
 * Calls that belong to the audio thread run under an AudioThreadScope. Requests from the plug-in
 * are left in flags and lists, which pump() works through on the main thread; hostMutex guards the
 * lists and is released before the plug-in is called.
 */
#include "ClapPlugin.h"

#include "ClapFdPoll.h"
#include "ClapHostCallbacks.h"
#include "ClapStreams.h"
#include "ClapThreads.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace kr9clap
{
namespace
{
// The size bounds the search for the terminator, so a field filled to its last byte gives all its
// characters and nothing is read beyond it.
std::string fromFixed (const char* text, size_t size) { return std::string (text, strnlen (text, size)); }
} // namespace

// The constructing thread is recorded as the main thread, and the host struct is filled in here
// because create_plugin is handed its address next.
ClapPlugin::ClapPlugin (std::shared_ptr<ClapModule> module, HostOptions hostOptions)
    : owner (std::move (module)), options (std::move (hostOptions)), mainThread (std::this_thread::get_id())
{
    HostCallbacks::install (*this, host);
    noEvents.reserve (1);
}

std::unique_ptr<ClapPlugin> ClapPlugin::create (std::shared_ptr<ClapModule> module, const std::string& pluginId, std::string& error,
                                                HostOptions options)
{
    if (module == nullptr || module->factory() == nullptr || module->factory()->create_plugin == nullptr)
    {
        error = "the CLAP module offers no plug-in factory";
        return {};
    }

    const auto all = module->descriptors();
    const Descriptor* chosen = nullptr;
    // An empty id matches at once and so picks the first descriptor. The pointer kept here leads
    // into the local list, which must stay alive and unchanged until this function ends.
    for (const auto& d : all)
        if (pluginId.empty() || d.id == pluginId)
        {
            chosen = &d;
            break;
        }

    if (chosen == nullptr)
    {
        error = pluginId.empty() ? "the CLAP module describes no plug-in" : "the CLAP module has no plug-in " + pluginId;
        return {};
    }

    // The object is on the heap before the plug-in is made, because the plug-in is given the
    // address of its host member and that address must not change. The phase still reads creating
    // while create_plugin runs, and initialising during init.
    std::unique_ptr<ClapPlugin> self (new ClapPlugin (module, std::move (options)));
    self->description = *chosen;
    self->plugin = module->factory()->create_plugin (module->factory(), &self->host, chosen->id.c_str());
    self->phase = Phase::initialising;

    if (self->plugin == nullptr)
    {
        error = "the CLAP module could not create " + chosen->id;
        return {};
    }

    if (self->plugin->init == nullptr || ! self->plugin->init (self->plugin))
    {
        // With the pointer cleared, the destructor of self returns early and the plug-in is not
        // destroyed a second time.
        self->plugin->destroy (self->plugin);
        self->plugin = nullptr;
        error = "the plug-in " + chosen->id + " refused to initialise";
        return {};
    }

    // As hosts on the CLAP helper library do: the plug-in's extensions are
    // looked up once init has returned, not before.
    self->queryExtensions();
    // The phase moves on only after the extension pointers are stored, so a thread that reads
    // ready also sees them.
    self->phase = Phase::ready;
    return self;
}

ClapPlugin::~ClapPlugin()
{
    if (plugin == nullptr)
        return;

    // The editor goes first, while the plug-in is still whole. The stop and deactivate calls
    // inside destroyNow() then find their flags cleared and do nothing.
    guiDestroy();
    stopProcessing();
    deactivate();
    destroyNow();
}

void ClapPlugin::destroyNow()
{
    if (plugin == nullptr)
        return;
    stopProcessing();
    deactivate();
    plugin->destroy (plugin);
    plugin = nullptr;
    // The flag is dropped without calling gui->destroy, so an editor still open is left for the
    // plug-in's own destroy to deal with.
    editorCreated = false;
    checkNothingLeftRegistered();
}

void ClapPlugin::checkNothingLeftRegistered()
{
    // The counts are copied out so that the lock is released before ruleBroken() runs. Its
    // callback may call timerCount() or fdCount(), which take the same non-recursive mutex.
    size_t timersLeft, fdsLeft;
    {
        const std::lock_guard<std::mutex> lock (hostMutex);
        timersLeft = timers.size();
        fdsLeft = fds.size();
    }
    if (timersLeft != 0)
        ruleBroken ("clap_plugin.destroy() returned with " + std::to_string (timersLeft) + " timer(s) still registered");
    if (fdsLeft != 0)
        ruleBroken ("clap_plugin.destroy() returned with " + std::to_string (fdsLeft) + " descriptor(s) still registered");
}

const void* ClapPlugin::extension (const char* id) const
{
    return plugin->get_extension != nullptr ? plugin->get_extension (plugin, id) : nullptr;
}

void ClapPlugin::queryExtensions()
{
    params = static_cast<const clap_plugin_params_t*> (extension (CLAP_EXT_PARAMS));
    state = static_cast<const clap_plugin_state_t*> (extension (CLAP_EXT_STATE));
    gui = static_cast<const clap_plugin_gui_t*> (extension (CLAP_EXT_GUI));
    ports = static_cast<const clap_plugin_audio_ports_t*> (extension (CLAP_EXT_AUDIO_PORTS));
    portsConfig = static_cast<const kr9_clap_plugin_audio_ports_config_t*> (extension (KR9_CLAP_EXT_AUDIO_PORTS_CONFIG));
    latencyExt = static_cast<const clap_plugin_latency_t*> (extension (CLAP_EXT_LATENCY));
    tailExt = static_cast<const kr9_clap_plugin_tail_t*> (extension (KR9_CLAP_EXT_TAIL));
    timerExt = static_cast<const clap_plugin_timer_support_t*> (extension (CLAP_EXT_TIMER_SUPPORT));
    fdExt = static_cast<const kr9_clap_plugin_posix_fd_support_t*> (extension (KR9_CLAP_EXT_POSIX_FD_SUPPORT));
    presetLoadExt = static_cast<const kr9_clap_plugin_preset_load_t*> (extension (KR9_CLAP_EXT_PRESET_LOAD));
    // The compat id is asked for only when the current one gives nothing. Both are read through
    // the same struct type.
    if (presetLoadExt == nullptr)
        presetLoadExt = static_cast<const kr9_clap_plugin_preset_load_t*> (extension (KR9_CLAP_EXT_PRESET_LOAD_COMPAT));
}

bool ClapPlugin::loadPreset (uint32_t locationKind, const char* location, const char* loadKey)
{
    return presetLoadExt != nullptr && presetLoadExt->from_location != nullptr
        && presetLoadExt->from_location (plugin, locationKind, location, loadKey);
}

std::vector<PresetLoadReport> ClapPlugin::presetLoadReports() const
{
    const std::lock_guard<std::mutex> lock (hostMutex);
    return presetReports;
}

bool ClapPlugin::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    // A second activation is refused without reaching the plug-in; changing the sample rate or
    // frame limits takes a deactivate() first.
    if (active)
        return false;
    active = plugin->activate (plugin, sampleRate, minFrames, maxFrames);
    return active;
}

void ClapPlugin::deactivate()
{
    if (! active)
        return;
    // Processing has to end before the plug-in is deactivated, so a caller may go straight here
    // from a running state.
    stopProcessing();
    plugin->deactivate (plugin);
    active = false;
}

bool ClapPlugin::startProcessing()
{
    if (! active || processing)
        return false;
    // The scope lasts until the function returns and so covers the whole plug-in call.
    const AudioThreadScope audio;
    processing = plugin->start_processing (plugin);
    return processing;
}

void ClapPlugin::stopProcessing()
{
    if (! processing)
        return;
    const AudioThreadScope audio;
    plugin->stop_processing (plugin);
    processing = false;
}

// Does nothing on an inactive plug-in. The steady time is not set back, so the block clock runs on
// across a reset.
void ClapPlugin::reset()
{
    if (active)
    {
        const AudioThreadScope audio;
        plugin->reset (plugin);
    }
}

clap_process_status ClapPlugin::process (const float* const* inputs, float* const* outputs, uint32_t numChannels, uint32_t numFrames,
                                         const InputEvents& in, OutputEvents& out)
{
    clap_audio_buffer_t input {};
    // CLAP uses one buffer struct for both directions, with non-const channel pointers, so the
    // const has to be cast away for the input.
    input.data32 = const_cast<float**> (inputs);
    input.channel_count = numChannels;
    clap_audio_buffer_t output {};
    output.data32 = const_cast<float**> (outputs);
    output.channel_count = numChannels;

    // Fields not set below stay zero. The null transport tells the plug-in that the host is
    // free-running.
    clap_process_t block {};
    block.steady_time = steadyTime;
    block.frames_count = numFrames;
    block.audio_inputs = &input;
    block.audio_outputs = &output;
    // One port each way is passed, with the same channel count, whatever ports the plug-in
    // declares.
    block.audio_inputs_count = 1;
    block.audio_outputs_count = 1;
    block.in_events = in.list();
    block.out_events = out.list();

    const AudioThreadScope audio;
    const auto status = plugin->process (plugin, &block);
    // The output struct started zeroed, so a plug-in that leaves the mask alone is reported as 0.
    outputConstantMask = output.constant_mask;
    // Advanced only after the call, so that during a block steadyTime is still that block's start:
    // three blocks of 512 frames begin at 0, 512 and 1024. It moves on whatever status was
    // returned.
    steadyTime += numFrames;
    return status;
}

std::vector<ParamInfo> ClapPlugin::paramInfos() const
{
    std::vector<ParamInfo> infos;
    if (params == nullptr)
        return infos;

    const auto count = params->count (plugin);
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_param_info_t raw {};
        // A refused index is skipped, so the result can be shorter than the count, and a position
        // in it need not be the plug-in's index. Use the id to refer to a parameter.
        if (! params->get_info (plugin, i, &raw))
            continue;
        infos.push_back ({ raw.id, raw.flags, raw.cookie, fromFixed (raw.name, sizeof (raw.name)), fromFixed (raw.module, sizeof (raw.module)),
                           raw.min_value, raw.max_value, raw.default_value });
    }
    return infos;
}

std::optional<double> ClapPlugin::paramValue (clap_id id) const
{
    double value = 0;
    if (params == nullptr || ! params->get_value (plugin, id, &value))
        return std::nullopt;
    return value;
}

std::optional<std::string> ClapPlugin::valueToText (clap_id id, double value) const
{
    char text[256] {};
    if (params == nullptr || ! params->value_to_text (plugin, id, value, text, sizeof (text)))
        return std::nullopt;
    return fromFixed (text, sizeof (text));
}

std::optional<double> ClapPlugin::textToValue (clap_id id, const std::string& text) const
{
    double value = 0;
    if (params == nullptr || ! params->text_to_value (plugin, id, text.c_str(), &value))
        return std::nullopt;
    return value;
}

// True means that the plug-in was given the events, not that it changed anything; false means that
// it has no flush to call.
bool ClapPlugin::flush (const InputEvents& in, OutputEvents& out)
{
    if (params == nullptr || params->flush == nullptr)
        return false;
    // An active plug-in takes a flush on its audio thread; with processing
    // stopped no other thread is in there.
    if (active)
    {
        const AudioThreadScope audio;
        params->flush (plugin, in.list(), out.list());
    }
    else
        params->flush (plugin, in.list(), out.list());
    return true;
}

std::optional<std::vector<uint8_t>> ClapPlugin::saveState (size_t chunk)
{
    MemoryOutStream stream (chunk);
    // A failed save gives nothing at all, even if some bytes were already written to the stream.
    if (state == nullptr || ! state->save (plugin, stream.stream()))
        return std::nullopt;
    return stream.bytes();
}

bool ClapPlugin::loadState (const void* data, size_t size, size_t chunk)
{
    MemoryInStream stream (data, size, chunk);
    return state != nullptr && state->load (plugin, stream.stream());
}

std::vector<clap_audio_port_info_t> ClapPlugin::audioPorts (bool input) const
{
    std::vector<clap_audio_port_info_t> found;
    if (ports == nullptr)
        return found;
    const auto count = ports->count (plugin, input);
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_audio_port_info_t info {};
        if (ports->get (plugin, i, input, &info))
            found.push_back (info);
    }
    return found;
}

std::vector<kr9_clap_audio_ports_config_t> ClapPlugin::audioPortsConfigs() const
{
    std::vector<kr9_clap_audio_ports_config_t> found;
    if (portsConfig == nullptr)
        return found;
    const auto count = portsConfig->count (plugin);
    for (uint32_t i = 0; i < count; ++i)
    {
        kr9_clap_audio_ports_config_t config {};
        if (portsConfig->get (plugin, i, &config))
            found.push_back (config);
    }
    return found;
}

bool ClapPlugin::selectAudioPortsConfig (clap_id configId)
{
    // The port layout may change only while the plug-in is inactive, so an active one is refused
    // here without being asked.
    return portsConfig != nullptr && ! active && portsConfig->select (plugin, configId);
}

// Returns 0 both for no latency and for a missing extension. tail() keeps those two cases apart.
uint32_t ClapPlugin::latency() const { return latencyExt != nullptr ? latencyExt->get (plugin) : 0; }

std::optional<uint32_t> ClapPlugin::tail() const
{
    if (tailExt == nullptr)
        return std::nullopt;
    return tailExt->get (plugin);
}

bool ClapPlugin::guiIsApiSupported (const char* api, bool floating) const
{
    return gui != nullptr && gui->is_api_supported (plugin, api, floating);
}

bool ClapPlugin::guiCreate (const char* api, bool floating)
{
    // One editor at a time: a second create is refused until guiDestroy() has cleared the flag.
    if (gui == nullptr || editorCreated)
        return false;
    editorCreated = gui->create (plugin, api, floating);
    return editorCreated;
}

void ClapPlugin::guiDestroy()
{
    if (! editorCreated)
        return;
    // gui needs no null check, since editorCreated is set only by a create call made through it.
    gui->destroy (plugin);
    editorCreated = false;
}

bool ClapPlugin::guiSetScale (double scale) { return gui != nullptr && gui->set_scale (plugin, scale); }

bool ClapPlugin::guiGetSize (uint32_t& width, uint32_t& height) const { return gui != nullptr && gui->get_size (plugin, &width, &height); }
bool ClapPlugin::guiSetSize (uint32_t width, uint32_t height) { return gui != nullptr && gui->set_size (plugin, width, height); }

bool ClapPlugin::guiSetParent (unsigned long window, const char* api)
{
    clap_window_t parent {};
    parent.api = api;
    // The handle fields share a union, and api tells the plug-in which one to read. This overload
    // fills the integer X11 one; a pointer handle goes through the other overload.
    parent.x11 = window;
    return guiSetParent (parent);
}

bool ClapPlugin::guiSetParent (const clap_window_t& window)
{
    return gui != nullptr && gui->set_parent (plugin, &window);
}

bool ClapPlugin::guiShow() { return gui != nullptr && gui->show (plugin); }
bool ClapPlugin::guiHide() { return gui != nullptr && gui->hide (plugin); }

void ClapPlugin::pump()
{
    // The flag is cleared before the call, so a request made during on_main_thread is kept for the
    // next pump() instead of being wiped.
    if (callbackWanted.exchange (false) && plugin->on_main_thread != nullptr)
        plugin->on_main_thread (plugin);

    // Timers may be added or removed from inside on_timer: each due one is
    // looked up again before it runs.
    std::vector<clap_id> due;
    {
        const std::lock_guard<std::mutex> lock (hostMutex);
        const auto now = std::chrono::steady_clock::now();
        for (auto& timer : timers)
            if (timer.due <= now)
            {
                due.push_back (timer.id);
                // The next due time counts from now, not from the missed one, so late ticks are
                // dropped. A 30 ms timer due at 100 ms and pumped at 175 ms runs once and is next
                // due at 205 ms.
                timer.due = now + timer.period;
            }
    }
    for (const auto id : due)
    {
        bool stillThere;
        {
            const std::lock_guard<std::mutex> lock (hostMutex);
            // If timers 1 and 2 are both due and the call for 1 removes 2, then 2 is not called.
            // The lock covers only the lookup, leaving the mutex free while on_timer runs.
            stillThere = std::any_of (timers.begin(), timers.end(), [id] (const Timer& t) { return t.id == id; });
        }
        if (stillThere && timerExt != nullptr)
            timerExt->on_timer (plugin, id);
    }

    // The list is copied so that neither the polling nor on_fd runs with hostMutex held.
    std::vector<FdInterest> watched;
    {
        const std::lock_guard<std::mutex> lock (hostMutex);
        for (const auto& w : fds)
            watched.push_back ({ w.fd, w.flags });
    }
    if (fdExt != nullptr)
        for (const auto& ready : readyFds (watched))
            fdExt->on_fd (plugin, ready.fd, ready.flags);

    // While processing, the next block carries the plug-in's changes out.
    if (flushWanted.exchange (false) && ! processing)
        flush (noEvents, flushedOutput);
}

// Returns a copy taken under the lock, which stays valid while other threads add lines.
std::vector<LogLine> ClapPlugin::logLines() const
{
    const std::lock_guard<std::mutex> lock (hostMutex);
    return log;
}

// May be called from whichever thread broke the rule. The lock is released before the callback,
// which can therefore call brokenRules() itself. Once the list holds 100 lines it stops growing,
// but the callback or stderr still gets each further line.
void ClapPlugin::ruleBroken (const std::string& line)
{
    {
        const std::lock_guard<std::mutex> lock (rulesMutex);
        // Bounded like the log: a rule broken every block is one fault.
        if (rulesBroken.size() < 100)
            rulesBroken.push_back (line);
    }
    if (options.onRuleBroken)
        options.onRuleBroken (line);
    else
        std::cerr << "CLAP host: " << line << '\n';
}

std::vector<std::string> ClapPlugin::brokenRules() const
{
    const std::lock_guard<std::mutex> lock (rulesMutex);
    return rulesBroken;
}

// A snapshot: another thread may add or remove a timer as soon as the lock is released.
size_t ClapPlugin::timerCount() const
{
    const std::lock_guard<std::mutex> lock (hostMutex);
    return timers.size();
}

size_t ClapPlugin::fdCount() const
{
    const std::lock_guard<std::mutex> lock (hostMutex);
    return fds.size();
}
} // namespace kr9clap
