/*
 * Carries a CLAP host's C calls to a reverb processor, its parameter bridge and its editor. The
 * constructor fills a plugin struct with function pointers that find the object again through
 * plugin_data; init() builds the framework, processor, bridge and editor, and destroy() takes them
 * down in reverse. Audio arrives in process(), which copies input to output, cuts the block at
 * parameter events and runs the slices in place. Values set there reach the parameter tree later,
 * in a main-thread callback or timer tick. Calls such as activate() and process() check their
 * thread and the active and processing flags, and refuse when out of turn.
 */
#include "ClapPedal.h"

#include "ClapWindowApi.h"
#include "MessageLoop.h"
#include "ClapStateStreams.h"
#include "FactoryPresetState.h"
#include "Kr9ExactlyEqual.h"
#include "Kr9Rounding.h"
#include "PluginProcessor.h"
#include "StateStore.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/state.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The parameter hosts show as their own bypass button.
const juce::String footswitchId = "bypass";
const juce::String decayId = "decay";

// How often the framework's messages (the editor's repaints, its timers) are
// dispatched while the editor is open, and otherwise (the framework's own
// timers post messages, which would pile up undispatched).
constexpr uint32_t editorMessageIntervalMs = 16;
// Ten ticks a second, against about 62 from the editor's 16 ms timer. The idle timer keeps running
// while the editor is open.
constexpr uint32_t idleMessageIntervalMs = 100;

// A state bigger than this is no state of the pedal's (its own is a few
// hundred bytes); refusing it early bounds what a bad stream can cost.
constexpr int64_t largestState = 1 << 20;

// Ors the bit patterns of all samples together, so one set bit anywhere gives false. A negative
// zero has its sign bit set and counts as sound; an empty range counts as silent.
bool isSilent (const float* samples, uint32_t start, uint32_t length)
{
    std::uint32_t bits = 0;
    for (uint32_t i = start; i < start + length; ++i)
    {
        std::uint32_t sampleBits;
        std::memcpy (&sampleBits, samples + i, sizeof sampleBits);
        bits |= sampleBits;
    }
    return bits == 0;
}

// The output channels that hold only zeros, as the constant_mask hosts may
// skip work on. Channels past the processed ones were filled with zeros; a
// processed one can only be all zeros when its input was, so only then is it
// read again.
uint64_t silentChannels (const clap_audio_buffer_t& output, int processed, uint32_t frames, bool inputSilent)
{
    // With 4 output channels, 2 of them processed and an input that was not silent, bits 2 and 3
    // are set and the mask is 12.
    uint64_t mask = 0;
    if (frames == 0)
        return mask;
    // The mask has 64 bits, and shifting by 64 or more would be undefined; channels beyond that go
    // unreported.
    const auto channels = std::min<uint32_t> (output.channel_count, 64);
    for (uint32_t ch = 0; ch < channels; ++ch)
    {
        const float* samples = output.data32[ch];
        if (samples == nullptr)
            continue;
        if ((int) ch >= processed || (inputSilent && isSilent (samples, 0, frames)))
            mask |= uint64_t { 1 } << ch;
    }
    return mask;
}
} // namespace

// Only allocates the object and fills in its call table; the processor and the framework wait for
// init(). A host without get_extension is turned away because init() calls it unchecked. The
// struct returned lives inside the object, which stays alive until destroy() deletes it.
const clap_plugin_t* ClapPedal::create (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor)
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    auto* pedal = new ClapPedal (*host, *descriptor);
    return &pedal->plugin;
}

ClapPedal* ClapPedal::from (const clap_plugin_t* plugin)
{
    return plugin != nullptr ? static_cast<ClapPedal*> (plugin->plugin_data) : nullptr;
}

ClapPedal::ClapPedal (const clap_host_t& hostIn, const clap_plugin_descriptor_t& descriptor) : host (hostIn)
{
    // The lambdas capture nothing, as they must to convert to C function pointers; the object is
    // found through plugin_data instead.
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin_t* p) { return from (p)->init(); };
    plugin.destroy = [] (const clap_plugin_t* p) { from (p)->destroy(); };
    plugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames)
    { return from (p)->activate (rate, minFrames, maxFrames); };
    plugin.deactivate = [] (const clap_plugin_t* p) { from (p)->deactivate(); };
    plugin.start_processing = [] (const clap_plugin_t* p) { return from (p)->startProcessing(); };
    plugin.stop_processing = [] (const clap_plugin_t* p) { from (p)->stopProcessing(); };
    plugin.reset = [] (const clap_plugin_t* p) { from (p)->reset(); };
    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* block)
    { return block != nullptr ? from (p)->process (*block) : (clap_process_status) CLAP_PROCESS_ERROR; };
    plugin.get_extension = [] (const clap_plugin_t* p, const char* id) { return from (p)->getExtension (id); };
    plugin.on_main_thread = [] (const clap_plugin_t* p) { from (p)->onMainThread(); };
}

ClapPedal::~ClapPedal() = default;

bool ClapPedal::init()
{
    // A second init() is refused, since it would replace objects that the editor and the bridge
    // still refer to.
    if (threads != nullptr)
        return false;

    // Host extensions may be asked for from init on, not before.
    threads = std::make_unique<ClapThreadRules> (host);
    if (! onMain())
    {
        threads = nullptr;
        return false;
    }

    hostParams = static_cast<const clap_host_params_t*> (host.get_extension (&host, CLAP_EXT_PARAMS));
    hostTimers = static_cast<const clap_host_timer_support_t*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));
    hostPresetLoad = static_cast<const kr9_clap_host_preset_load_t*> (host.get_extension (&host, KR9_CLAP_EXT_PRESET_LOAD));
    if (hostPresetLoad == nullptr)
        hostPresetLoad = static_cast<const kr9_clap_host_preset_load_t*> (host.get_extension (&host, KR9_CLAP_EXT_PRESET_LOAD_COMPAT));
    hostTail = static_cast<const kr9_clap_host_tail_t*> (host.get_extension (&host, KR9_CLAP_EXT_TAIL));

    // The framework has to be up, and this thread taken as its message thread, before the
    // processor and the editor are made.
    framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    kr9loop::adoptMessageThread();

    // The processor comes from the plug-in's usual creation function, and the cast yields null for
    // any other type. Failing here leaves the bridge and the editor null, which the other calls
    // test for.
    processor.reset (dynamic_cast<Kr9Processor*> (createPluginFilter()));
    if (processor == nullptr)
        return false;

    // These atomics belong to the processor's parameters, so the audio thread can read them
    // without a lock, but only for as long as the processor lives.
    footswitch = processor->parameters.getRawParameterValue (footswitchId);
    decay = processor->parameters.getRawParameterValue (decayId);
    parameters = std::make_unique<ClapParameterBridge> (processor->parameters, footswitchId);
    parameters->onEditorEventQueued = [this] { askHostForFlush(); };
    editor = std::make_unique<ClapEditorHost> (*processor);

    // Many hosts look up the plug-in's timer and descriptor extensions only
    // once init has returned, and refuse a timer or descriptor they cannot
    // route: the message dispatch starts at the first main-thread call that
    // comes after init instead.
    askForMainThreadCallback();
    return true;
}

// Reached from activate(), onMainThread() and guiCreate(), whichever the host calls first. The
// flag is set before the attempts, so a host that refuses is not asked again.
void ClapPedal::startMessageDispatch()
{
    if (dispatchStarted)
        return;
    dispatchStarted = true;
    idleTimer = registerTimer (idleMessageIntervalMs);
    fdWatch = ClapFdWatch::start (host);
}

void ClapPedal::askForMainThreadCallback()
{
    if (host.request_callback != nullptr)
        host.request_callback (&host);
}

// The timers and the descriptor watch go first, so that the host has nothing left to call back
// with. The editor and the bridge refer to the processor and therefore go before it. Messages
// still queued are dispatched while the framework exists, and the framework goes last. The object
// deletes itself, so nothing may touch a member after that.
void ClapPedal::destroy()
{
    // The host's main thread, after deactivation; whatever the host did not
    // undo is undone here, in order.
    guiDestroy();
    unregisterTimer (idleTimer);
    fdWatch = nullptr;
    // Reached with active still set only when the host skipped deactivate().
    if (active && processor != nullptr)
        processor->releaseResources();
    editor = nullptr;
    parameters = nullptr;
    processor = nullptr;
    if (framework != nullptr)
        kr9loop::dispatchPendingMessages();
    framework = nullptr;
    delete this;
}

// Refuses a rate that is not finite or lies outside 1000 to 1536000, and block sizes of zero or
// too big for the framework's int. The active flag is set last, so a refused call leaves the pedal
// inactive.
bool ClapPedal::activate (double rate, uint32_t, uint32_t maxFrames)
{
    if (! onMain() || processor == nullptr || active || ! std::isfinite (rate) || rate < 1000.0 || rate > 1536000.0
        || maxFrames == 0 || maxFrames > (uint32_t) std::numeric_limits<int>::max())
        return false;

    startMessageDispatch();
    // Must be set before currentTail() is called below, which turns seconds into samples with it.
    sampleRate = rate;
    processor->setRateAndBufferSizeDetails (rate, (int) maxFrames);
    processor->prepareToPlay (rate, (int) maxFrames);
    // A host asks for the tail after activating: changes are told from here.
    tailDecay = decay->load();
    tailBypassed = footswitch->load() > 0.5f;
    toldTail = currentTail();
    active = true;
    return true;
}

// Also clears processing, so a host that left out stop_processing cannot leave process() enabled
// for an inactive pedal.
void ClapPedal::deactivate()
{
    if (! onMain() || ! active)
        return;
    processing = false;
    processor->releaseResources();
    active = false;
}

bool ClapPedal::startProcessing()
{
    if (! onAudio() || ! active)
        return false;
    processing = true;
    return true;
}

void ClapPedal::stopProcessing()
{
    if (onAudio())
        processing = false;
}

void ClapPedal::reset()
{
    if (onAudio() && active)
        processor->resetNetworks();
}

// The AudioBuffer only refers to the host's memory from sample start on, so the processor writes
// straight into the output. A length of zero is normal: an event timed at the block's end leaves
// nothing for the last slice.
void ClapPedal::runSlice (float* const* channels, int count, uint32_t start, uint32_t length)
{
    if (length == 0)
        return;
    juce::AudioBuffer<float> slice (channels, count, (int) start, (int) length);
    processor->processBlock (slice, noMidi);
}

// Runs in a fixed order: copy the input over, process slices between events, hand out the editor's
// edits, then report tail, silence and sleep. Returns an error, before any slice is run, when
// called out of turn or given no usable output.
clap_process_status ClapPedal::process (const clap_process_t& block)
{
    if (! processing || ! active || ! onAudio())
        return CLAP_PROCESS_ERROR;

    const auto frames = block.frames_count;
    // The framework counts samples in int, so a larger block cannot be passed on.
    if (frames > (uint32_t) std::numeric_limits<int>::max())
        return CLAP_PROCESS_ERROR;

    const clap_audio_buffer_t* input = block.audio_inputs_count > 0 ? block.audio_inputs : nullptr;
    clap_audio_buffer_t* output = block.audio_outputs_count > 0 ? block.audio_outputs : nullptr;
    // A block with no frames needs no output: its events are still applied and the editor's edits
    // still sent.
    if (frames > 0 && (output == nullptr || output->data32 == nullptr))
        return CLAP_PROCESS_ERROR;

    // The pedal works in place on the output: the input is copied over
    // first where the host gave separate buffers; a missing input is silence.
    float* channels[2] {};
    int count = 0;
    bool inputSilent = true;
    if (output != nullptr && output->data32 != nullptr)
    {
        // The host may give fewer channels than the chosen port configuration has; only those
        // present in both are processed.
        count = (int) std::min<uint32_t> ((uint32_t) numChannels, output->channel_count);
        for (int ch = 0; ch < count; ++ch)
        {
            channels[ch] = output->data32[ch];
            if (channels[ch] == nullptr)
                return CLAP_PROCESS_ERROR;
            const float* source = input != nullptr && input->data32 != nullptr && (uint32_t) ch < input->channel_count
                                      ? input->data32[ch]
                                      : nullptr;
            // Nothing is copied when the host already works in place. Otherwise memmove is used,
            // since it allows the two buffers to overlap.
            if (source == nullptr)
                std::fill (channels[ch], channels[ch] + frames, 0.0f);
            else if (source != channels[ch])
                std::memmove (channels[ch], source, frames * sizeof (float));
            // Has to be judged here, before the slices overwrite the same memory. Once one channel
            // has sound, the remaining ones are not read.
            inputSilent = inputSilent && isSilent (channels[ch], 0, frames);
        }
        // silentChannels() reports these channels as silent without reading them, so they must
        // really be zeroed.
        for (uint32_t ch = (uint32_t) count; ch < output->channel_count; ++ch)
            if (output->data32[ch] != nullptr)
                std::fill (output->data32[ch], output->data32[ch] + frames, 0.0f);
    }

    // Parameter changes take effect at their sample: the block is cut there.
    // An event out of time order takes effect where the block has got to.
    const auto* in = block.in_events;
    const auto eventCount = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0u;
    uint32_t position = 0;
    for (uint32_t i = 0; i < eventCount; ++i)
    {
        const auto* event = in->get (in, i);
        if (event == nullptr)
            continue;
        // An event stamped beyond the block is brought back to its end: time 700 in a block of 512
        // becomes 512, and its value is first heard in the next block.
        const auto time = std::min (event->time, frames);
        // The audio up to the event runs first, with the old value still in force. In a block of
        // 512 with events at 100 and 300, the slices are 0 to 100, 100 to 300 and 300 to 512.
        // Events sharing a time cause one cut.
        if (time > position && count > 0)
        {
            runSlice (channels, count, position, time - position);
            position = time;
        }
        parameters->applyHostEvent (*event);
    }
    // Runs what follows the last event, or the whole block when there was none.
    if (count > 0)
        runSlice (channels, count, position, frames - position);

    if (block.out_events != nullptr && block.out_events->try_push != nullptr)
        parameters->sendEditorEvents (*block.out_events, 0);
    // The values are already in force for the sound; the parameter tree and the editor can only
    // follow on the main thread, so onMainThread() is asked for.
    if (parameters->hostValuesPending())
        askForMainThreadCallback();
    tellHostIfTailChanged();

    // Taken after the last slice, because the mask describes the finished output and not the
    // input.
    if (output != nullptr && output->data32 != nullptr)
        output->constant_mask = silentChannels (*output, count, frames, inputSilent);

    // The host may stop calling while the input stays silent, once nothing
    // of the tail is left in the network (or the footswitch passes the
    // silence through).
    if (inputSilent)
    {
        const bool bypassed = footswitch->load() > 0.5f;
        bool networkEmpty = true;
        // One channel with anything left in its network is enough to keep the host calling. With
        // no channels the loop does not run and the answer is sleep.
        for (int ch = 0; ch < count; ++ch)
            networkEmpty = networkEmpty && processor->getChannel (ch).holdsOnlyZeros();
        if (bypassed || networkEmpty)
            return CLAP_PROCESS_SLEEP;
    }
    return CLAP_PROCESS_CONTINUE;
}

// The answer to request_callback, which init(), process() and flush() ask for. The host's values
// are settled before messages are dispatched, so editor code run by those messages finds them up
// to date.
void ClapPedal::onMainThread()
{
    if (! onMain() || parameters == nullptr)
        return;
    startMessageDispatch();
    parameters->syncHostValues();
    kr9loop::dispatchPendingMessages();
}

const void* ClapPedal::getExtension (const char* id) const
{
    return id != nullptr ? kr9ClapExtension (id) : nullptr;
}

// This and the four queries after it answer only on the main thread and once init() has made the
// bridge; otherwise they give zero or false and leave the host's output alone.
uint32_t ClapPedal::parameterCount() const
{
    return onMain() && parameters != nullptr ? parameters->count() : 0;
}

bool ClapPedal::parameterInfo (uint32_t index, clap_param_info_t& info) const
{
    return onMain() && parameters != nullptr && parameters->getInfo (index, info);
}

bool ClapPedal::parameterValue (clap_id id, double& value) const
{
    return onMain() && parameters != nullptr && parameters->getValue (id, value);
}

bool ClapPedal::parameterText (clap_id id, double value, char* display, uint32_t size) const
{
    return onMain() && parameters != nullptr && parameters->valueToText (id, value, display, size);
}

bool ClapPedal::parameterFromText (clap_id id, const char* display, double& value) const
{
    return onMain() && parameters != nullptr && parameters->textToValue (id, display, value);
}

// Does the event work of process() without audio, for times when the pedal is not processing.
// Refusing while it processes keeps a single consumer on the editor's queue, which is built for
// just one.
void ClapPedal::flush (const clap_input_events_t* in, const clap_output_events_t* out)
{
    // Active: the audio thread (while it is not processing); else the main thread.
    if (parameters == nullptr || processing || ! (active ? onAudio() : onMain()))
        return;

    if (in != nullptr && in->size != nullptr && in->get != nullptr)
    {
        const auto count = in->size (in);
        for (uint32_t i = 0; i < count; ++i)
            if (const auto* event = in->get (in, i))
                parameters->applyHostEvent (*event);
    }
    if (out != nullptr && out->try_push != nullptr)
        parameters->sendEditorEvents (*out, 0);

    // While inactive this is the main thread, so the tree can be brought in line at once. While
    // active it is the audio thread, which has to ask for a callback instead.
    if (! active)
        parameters->syncHostValues();
    else
    {
        if (parameters->hostValuesPending())
            askForMainThreadCallback();
        tellHostIfTailChanged();
    }
}

// Runs whenever the editor queues an edit. With the pedal idle, nothing else would prompt the host
// to come and fetch it.
void ClapPedal::askHostForFlush()
{
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (&host);
}

bool ClapPedal::saveState (const clap_ostream_t* stream)
{
    if (! onMain() || processor == nullptr || stream == nullptr || stream->write == nullptr)
        return false;

    // The saved state is read from the parameter tree, which may still lack values the host set on
    // the audio thread.
    parameters->syncHostValues();
    juce::MemoryBlock bytes;
    processor->getStateInformation (bytes);
    return kr9clap::writeWhole (*stream, bytes);
}

bool ClapPedal::loadState (const clap_istream_t* stream)
{
    if (! onMain() || processor == nullptr || stream == nullptr || stream->read == nullptr)
        return false;

    juce::MemoryBlock bytes;
    // The limit of 1 << 20 is 1048576 bytes, so the size also fits the int that restoreState()
    // takes.
    if (! kr9clap::readWhole (*stream, bytes, largestState))
        return false;

    return restoreState (bytes.getData(), (int) bytes.getSize());
}

// Shared by saved states and factory presets. Needs the bridge and the processor to exist, and the
// main thread; both callers check this first.
bool ClapPedal::restoreState (const void* data, int size)
{
    // Values the host set before the load are settled first, so the load
    // has the last word.
    parameters->syncHostValues();
    bool restored = false;
    {
        // Keeps the restored values from being queued as if the user had made them in the editor.
        // The scope ends before the host is told.
        ClapParameterBridge::ScopedQuietChanges quiet (*parameters);
        restored = kr9::restoreState (processor->parameters, data, size);
    }
    // As no edits were sent, this is how the host learns that it must read all the values again. A
    // failed restore sends nothing.
    if (restored && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);
    return restored;
}

// A factory preset is named by its key alone, so the location must be null and the kind must be
// the plug-in itself. The preset is turned into a state and restored the way a session is, which
// also makes the host read the new values.
bool ClapPedal::loadPreset (uint32_t locationKind, const char* location, const char* loadKey)
{
    if (! onMain() || processor == nullptr)
        return false;

    const kr9::FactoryPreset* found = nullptr;
    if (locationKind == KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && location == nullptr && loadKey != nullptr)
        for (const auto& preset : kr9::factoryPresets)
            if (std::strcmp (preset.key, loadKey) == 0)
                found = &preset;

    if (found == nullptr)
    {
        if (hostPresetLoad != nullptr && hostPresetLoad->on_error != nullptr)
            hostPresetLoad->on_error (&host, locationKind, location, loadKey, 0,
                                      "the KR-9 Reverb has no factory preset of this location and key");
        return false;
    }

    const auto state = kr9::factoryPresetState (*found);
    if (! restoreState (state.getData(), (int) state.getSize()))
        return false;
    // Reported only after the restore has succeeded, with the kind, location and key exactly as
    // the host gave them.
    if (hostPresetLoad != nullptr && hostPresetLoad->loaded != nullptr)
        hostPresetLoad->loaded (&host, locationKind, location, loadKey);
    return true;
}

uint32_t ClapPedal::audioPortCount (bool) const
{
    return onMain() ? 1u : 0u;
}

// The input and the output are one main port each and differ only in name. The channel count is
// that of the last configuration selected.
bool ClapPedal::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    if (! onMain() || index != 0)
        return false;

    // Clearing the struct first also ends the name: strncpy copies at most one byte less than the
    // array holds.
    info = {};
    info.id = 0;
    std::strncpy (info.name, isInput ? "Input" : "Output", sizeof (info.name) - 1);
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = (uint32_t) numChannels;
    info.port_type = numChannels == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
    // Pairs each port with port 0 of the other direction, so the host may pass one buffer for
    // both; process() then skips its copy.
    info.in_place_pair = 0;
    return true;
}

namespace
{
// A choice of channel count that the host can select by id. The same count applies to input and
// output.
struct PortConfig
{
    clap_id id;
    const char* name;
    int channels;
};
constexpr PortConfig portConfigs[] { { 0, "Stereo", 2 }, { 1, "Mono", 1 } };
} // namespace

uint32_t ClapPedal::portConfigCount() const
{
    return onMain() ? (uint32_t) std::size (portConfigs) : 0u;
}

bool ClapPedal::portConfig (uint32_t index, kr9_clap_audio_ports_config_t& config) const
{
    if (! onMain() || index >= std::size (portConfigs))
        return false;

    const auto& choice = portConfigs[index];
    const auto* type = choice.channels == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
    config = {};
    config.id = choice.id;
    std::strncpy (config.name, choice.name, sizeof (config.name) - 1);
    config.input_port_count = 1;
    config.output_port_count = 1;
    config.has_main_input = true;
    config.main_input_channel_count = (uint32_t) choice.channels;
    config.main_input_port_type = type;
    config.has_main_output = true;
    config.main_output_channel_count = (uint32_t) choice.channels;
    config.main_output_port_type = type;
    return true;
}

// Allowed only while inactive, since the processor is prepared for its layout in activate(). An
// unknown id changes nothing and gives false.
bool ClapPedal::selectPortConfig (clap_id configId)
{
    if (! onMain() || active || processor == nullptr)
        return false;

    for (const auto& choice : portConfigs)
    {
        if (choice.id != configId)
            continue;
        const auto set = choice.channels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        // numChannels changes only once the processor has taken the layout, so the two cannot
        // disagree after a refusal.
        if (! processor->setBusesLayout (layout))
            return false;
        numChannels = choice.channels;
        return true;
    }
    return false;
}

uint32_t ClapPedal::latency() const
{
    return 0;
}

// Open to both threads, because hosts may ask from either one; before init() has made a processor
// the answer is 0.
uint32_t ClapPedal::tail() const
{
    if (processor == nullptr || ! (onMain() || onAudio()))
        return 0;
    return currentTail();
}

// The tail in samples: 2.5 seconds at 48000 Hz gives 120000. With the footswitch on, the sound
// passes straight through and there is no tail.
uint32_t ClapPedal::currentTail() const
{
    if (footswitch->load() > 0.5f)
        return 0;
    const double exact = processor->getTailLengthSeconds() * sampleRate;
    // Written as a negated comparison so that a NaN also ends here, not in the conversion to an
    // integer.
    if (! (exact > 0.0))
        return 0;
    // Longer or infinite tails become INT32_MAX, the value that stands for endless in the tail
    // extension.
    return exact >= (double) std::numeric_limits<int32_t>::max() ? (uint32_t) std::numeric_limits<int32_t>::max()
                                                                 : (uint32_t) kr9RoundedHalfAway (exact);
}

// Compares with what activate() or an earlier call noted down. Called from process() and from
// flush() while active, so it runs on the audio thread.
void ClapPedal::tellHostIfTailChanged() noexcept
{
    // Worked out again only when what it depends on has moved, so a block
    // with no change costs two loads.
    const float decayNow = decay->load();
    const bool bypassedNow = footswitch->load() > 0.5f;
    if (kr9ExactlyEqual (decayNow, tailDecay) && bypassedNow == tailBypassed)
        return;
    tailDecay = decayNow;
    tailBypassed = bypassedNow;

    const auto tailNow = currentTail();
    // A moved control need not change the tail: turning decay while bypassed leaves it at 0, and
    // the host is not told.
    if (tailNow == toldTail)
        return;
    toldTail = tailNow;
    if (hostTail != nullptr && hostTail->changed != nullptr)
        hostTail->changed (&host);
}

bool ClapPedal::guiSupports (const char* api, bool isFloating) const
{
    return onMain() && ClapEditorHost::supports (api, isFloating);
}

bool ClapPedal::guiPreferredApi (const char** api, bool* isFloating) const
{
    if (! onMain() || api == nullptr || isFloating == nullptr)
        return false;
    *api = kr9clap::nativeWindowApi();
    *isFloating = false;
    return true;
}

bool ClapPedal::guiCreate (const char* api, bool isFloating)
{
    if (! onMain() || editor == nullptr || ! ClapEditorHost::supports (api, isFloating))
        return false;

    // The editor's drawing and timers run on the framework's messages, which
    // only the host's timer (or its poll loop) dispatches: without either,
    // an editor would show and never draw, so none is made.
    startMessageDispatch();
    // The editor is made before its timer, so a refusal here leaves no timer behind to unregister.
    if (! editor->create (api, isFloating))
        return false;
    editorTimer = registerTimer (editorMessageIntervalMs);
    // Either source of dispatch is enough. With neither, the editor just made is taken down again
    // and the host is told that it failed.
    if (! editorTimer && fdWatch == nullptr)
    {
        editor->destroy();
        return false;
    }
    return true;
}

// Does nothing without an open editor, so destroy() can call it whether or not the host has closed
// the window. The timer stops before the editor goes, and messages queued during the teardown are
// dispatched straight away.
void ClapPedal::guiDestroy()
{
    if (! onMain() || editor == nullptr || ! editor->exists())
        return;

    unregisterTimer (editorTimer);
    editor->destroy();
    kr9loop::dispatchPendingMessages();
}

bool ClapPedal::guiSetScale (double scale)
{
    return onMain() && editor != nullptr && editor->setScale (scale);
}

bool ClapPedal::guiGetSize (uint32_t* width, uint32_t* height) const
{
    // Both pointers are tested before they are dereferenced for the editor's reference parameters.
    return onMain() && editor != nullptr && width != nullptr && height != nullptr && editor->getSize (*width, *height);
}

bool ClapPedal::guiCanResize() const
{
    return false;
}

bool ClapPedal::guiAdjustSize (uint32_t* width, uint32_t* height) const
{
    // One size only: whatever the host proposes becomes that size.
    return guiGetSize (width, height);
}

bool ClapPedal::guiSetSize (uint32_t width, uint32_t height)
{
    return onMain() && editor != nullptr && editor->setSize (width, height);
}

bool ClapPedal::guiSetParent (const clap_window_t* window)
{
    if (! onMain() || editor == nullptr || ! editor->setParent (window))
        return false;
    // Handles messages queued by the embedding now instead of at the next timer tick.
    kr9loop::dispatchPendingMessages();
    return true;
}

bool ClapPedal::guiShow()
{
    return onMain() && editor != nullptr && editor->show();
}

bool ClapPedal::guiHide()
{
    return onMain() && editor != nullptr && editor->hide();
}

void ClapPedal::onFd (int fd)
{
    if (onMain() && fdWatch != nullptr)
        fdWatch->onFd (fd);
}

// An empty result means that the host has no timers or refused this one; guiCreate() relies on
// telling that apart from a valid id.
std::optional<clap_id> ClapPedal::registerTimer (uint32_t periodMs)
{
    clap_id timer = CLAP_INVALID_ID;
    if (hostTimers != nullptr && hostTimers->register_timer != nullptr
        && hostTimers->register_timer (&host, periodMs, &timer))
        return timer;
    return {};
}

// Clears the caller's id even if the host cannot unregister, so a late tick no longer matches in
// onTimer() and a second call does nothing.
void ClapPedal::unregisterTimer (std::optional<clap_id>& timer)
{
    if (timer && hostTimers != nullptr && hostTimers->unregister_timer != nullptr)
        hostTimers->unregister_timer (&host, *timer);
    timer.reset();
}

// Both timers do the same work and differ only in rate. An empty optional equals no id, so ticks
// from a timer already given up are ignored.
void ClapPedal::onTimer (clap_id timerId)
{
    if (! onMain() || parameters == nullptr || ! (timerId == idleTimer || timerId == editorTimer))
        return;
    parameters->syncHostValues();
    kr9loop::dispatchPendingMessages();
}
