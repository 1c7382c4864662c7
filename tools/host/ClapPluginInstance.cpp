/*
 * Runs a CLAP plug-in as a framework plug-in instance and builds such instances from files.
 * Framework changes wait in the parameters until they leave either as events at the start of a
 * block or, while inactive, through a flush; values the plug-in reports come back through one
 * shared path. The prepared flag decides which route applies and guards both processing and
 * deactivation. A timer serves the plug-in's main-thread work. Loading reads the descriptor first,
 * lets the caller refuse it, and only then creates the plug-in.
 */
#include "ClapPluginInstance.h"

#include "ClapParameter.h"

#include <ClapPlugin.h>

#include <cmath>
#include <limits>
#include <thread>

namespace kr9host
{
namespace
{
juce::AudioChannelSet setOf (uint32_t channels)
{
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

// The base class owns the parameters and this class owns the plug-in they refer to. The instance
// remembers the thread that constructed it as the main thread, so it must be created on the thread
// that will later change parameters while inactive.
class ClapPluginInstance final : public juce::AudioPluginInstance, private juce::Timer
{
public:
    ClapPluginInstance (std::unique_ptr<kr9clap::ClapPlugin> pluginIn, juce::PluginDescription descriptionIn, uint32_t channels)
        : AudioPluginInstance (BusesProperties().withInput ("Input", setOf (channels), true).withOutput ("Output", setOf (channels), true)),
          plugin (std::move (pluginIn)), description (std::move (descriptionIn)), mainThread (std::this_thread::get_id())
    {
        for (const auto& info : plugin->paramInfos())
        {
            auto parameter = std::make_unique<ClapParameter> (*plugin, info, [this] { parameterChanged(); });
            // The raw pointer is taken before ownership moves to the base class on the next line.
            // It stays valid because the base class keeps its parameters until its own destructor,
            // after this map is gone.
            byId[info.id] = parameter.get();
            addHostedParameter (std::move (parameter));
        }

        // Room for one change per parameter, which is the most processBlock adds for a block, plus
        // a few spare.
        inEvents.reserve ((size_t) getParameters().size() + 8);
        outEvents.reserve (256);
        // The plug-in's editor and its own requests are served from the
        // message thread, where the framework's timers run.
        startTimer (10);
    }

    ~ClapPluginInstance() override
    {
        // The timer goes first because its callback uses the plug-in, and deactivation has to come
        // before the plug-in is destroyed. The parameters live on in the base class with a
        // reference to the destroyed plug-in, so nothing may ask them for text after this.
        stopTimer();
        releaseResources();
        plugin.reset();
    }

    // Rescans after a state load refresh the values the framework shows.
    void refreshValues()
    {
        // A parameter for which the plug-in gives no value keeps the one it shows. Listeners are
        // told, but no change is marked for sending.
        for (auto& [id, parameter] : byId)
            if (const auto plain = plugin->paramValue (id))
                parameter->takeFromPlugin (*plain);
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d = description; }
    const juce::String getName() const override { return description.name; }

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        const auto in = layout.getMainInputChannelSet(), out = layout.getMainOutputChannelSet();
        // Input and output must match, so mono in with stereo out is refused before the plug-in is
        // asked.
        if (in != out)
            return false;
        for (const auto& config : plugin->audioPortsConfigs())
            if (config.has_main_input && config.has_main_output && config.main_input_channel_count == (uint32_t) in.size()
                && config.main_output_channel_count == (uint32_t) out.size())
                return true;
        // Without configurations only the ports the plug-in has now.
        const auto ports = plugin->audioPorts (true);
        return ! ports.empty() && ports.front().channel_count == (uint32_t) in.size();
    }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override
    {
        // CLAP allows a port configuration to be chosen only while the plug-in is inactive, so an
        // earlier activation is ended first. Waiting changes are then flushed, so that activation
        // starts from the current values. Latency is read last because CLAP defines it for an
        // activated plug-in.
        releaseResources();
        selectConfigFor ((uint32_t) getTotalNumInputChannels());
        sendPendingWhileInactive();
        // A failed activation leaves the flag false: processBlock then returns with the buffer
        // untouched, and releaseResources does not deactivate.
        prepared = plugin->activate (sampleRate, 1, (uint32_t) juce::jmax (1, maximumBlockSize));
        setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        setLatencySamples ((int) plugin->latency());
    }

    void releaseResources() override
    {
        if (! prepared)
            return;
        plugin->deactivate();
        prepared = false;
    }

    void reset() override { plugin->reset(); }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const juce::ScopedNoDenormals noDenormals;
        if (! prepared)
            return;
        // CLAP wants processing started on the audio thread, so this waits for the first block
        // instead of happening in prepareToPlay.
        if (! plugin->isProcessing())
            plugin->startProcessing();

        // Changes made since the last block take effect at its start.
        inEvents.clear();
        outEvents.clear();
        // Collecting a change clears its mark, so each is sent once. Several changes to one
        // parameter between blocks arrive as a single event with the latest value.
        for (auto& [id, parameter] : byId)
            if (double plain = 0; parameter->takePending (plain))
                inEvents.addParamValue (0, id, plain, parameter->info().cookie);

        // The buffer may hold more or fewer channels than the layout, and only those present in
        // both are processed. The same pointers serve as input and output, so the plug-in works in
        // place.
        const auto channels = (uint32_t) juce::jmin (buffer.getNumChannels(), getTotalNumInputChannels());
        auto* const* audio = buffer.getArrayOfWritePointers();
        plugin->process (audio, audio, channels, (uint32_t) buffer.getNumSamples(), inEvents, outEvents);
        takeReportedValues (outEvents);
    }

    using AudioPluginInstance::processBlock;

    double getTailLengthSeconds() const override
    {
        const auto samples = plugin->tail();
        const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
        if (! samples.has_value())
            return 0.0;
        // CLAP treats a tail of INT32_MAX samples or more as endless. A shorter one is converted
        // to seconds: 22050 samples at 44100 Hz give 0.5.
        if (*samples >= (uint32_t) std::numeric_limits<int32_t>::max())
            return std::numeric_limits<double>::infinity();
        return (double) *samples / rate;
    }

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // The plug-in's editor is driven through kr9clap::ClapPlugin directly; the
    // framework has no component that embeds a foreign X window as its child.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        // Cleared first, so a save that fails leaves an empty block and not the caller's old
        // bytes.
        destData.reset();
        if (const auto bytes = plugin->saveState())
            destData.append (bytes->data(), bytes->size());
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        // The size is checked before the cast, since a negative one would become huge as size_t.
        // Values are refreshed only after the plug-in accepts the state.
        if (data != nullptr && sizeInBytes > 0 && plugin->loadState (data, (size_t) sizeInBytes))
            refreshValues();
    }

private:
    // Runs inside every setValue, on the caller's thread. When active, or on another thread, the
    // change stays pending until the next block or the next prepareToPlay.
    void parameterChanged()
    {
        // Inactive, on the main thread: the plug-in takes the value at once.
        if (! prepared && std::this_thread::get_id() == mainThread)
            sendPendingWhileInactive();
    }

    void sendPendingWhileInactive()
    {
        kr9clap::InputEvents changes;
        for (auto& [id, parameter] : byId)
            if (double plain = 0; parameter->takePending (plain))
                changes.addParamValue (0, id, plain, parameter->info().cookie);
        // With nothing pending, both the flush and the refresh of every parameter are skipped.
        if (changes.size() == 0)
            return;
        kr9clap::OutputEvents reported;
        plugin->flush (changes, reported);
        takeReportedValues (reported);
        // The plug-in may have clamped or snapped them: show what it holds.
        refreshValues();
    }

    void takeReportedValues (const kr9clap::OutputEvents& reported)
    {
        for (size_t i = 0; i < reported.size(); ++i)
        {
            const auto* event = reported.at (i);
            // An event type has meaning only within its space, so both are checked before the
            // cast. The cast relies on the header being the first member of every CLAP event.
            if (event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE)
                continue;
            const auto& change = *reinterpret_cast<const clap_event_param_value_t*> (event);
            // Reports for ids that were not listed at construction are ignored.
            if (const auto found = byId.find (change.param_id); found != byId.end())
                found->second->takeFromPlugin (change.value);
        }
    }

    void selectConfigFor (uint32_t channels)
    {
        // The first configuration with this count on both sides wins. If none matches, the plug-in
        // keeps its current ports.
        for (const auto& config : plugin->audioPortsConfigs())
            if (config.main_input_channel_count == channels && config.main_output_channel_count == channels)
            {
                plugin->selectAudioPortsConfig (config.id);
                return;
            }
    }

    void timerCallback() override
    {
        plugin->pump();
        auto& flushed = plugin->mainThreadEvents();
        // Events the plug-in produced outside processBlock are taken here, then cleared so the
        // next tick does not apply them again.
        takeReportedValues (flushed);
        flushed.clear();
    }

    std::unique_ptr<kr9clap::ClapPlugin> plugin;
    juce::PluginDescription description;
    std::thread::id mainThread;
    std::map<clap_id, ClapParameter*> byId;
    kr9clap::InputEvents inEvents;
    kr9clap::OutputEvents outEvents;
    bool prepared = false;
};

juce::PluginDescription describe (const kr9clap::Descriptor& d, const juce::File& file, uint32_t channels)
{
    juce::PluginDescription description;
    description.name = juce::String::fromUTF8 (d.name.c_str());
    description.descriptiveName = juce::String::fromUTF8 (d.description.c_str());
    description.pluginFormatName = "CLAP";
    juce::StringArray features;
    for (const auto& feature : d.features)
        features.add (juce::String::fromUTF8 (feature.c_str()));
    description.category = features.joinIntoString ("|");
    description.manufacturerName = juce::String::fromUTF8 (d.vendor.c_str());
    description.version = juce::String::fromUTF8 (d.version.c_str());
    description.fileOrIdentifier = file.getFullPathName();
    description.lastFileModTime = file.getLastModificationTime();
    // The identifier is a hash of the CLAP id, so it does not depend on the file's location or the
    // plug-in's version.
    description.uniqueId = description.deprecatedUid = juce::String::fromUTF8 (d.id.c_str()).hashCode();
    description.isInstrument = features.contains ("instrument");
    description.numInputChannels = description.numOutputChannels = (int) channels;
    return description;
}
} // namespace

// Uses the first descriptor only. When no refuse function is given, error must come in empty,
// because its content alone decides whether loading goes on.
LoadedClap loadClapFile (const juce::File& file, double sampleRate, int blockSize, juce::String& error,
                         const std::function<juce::String (const juce::PluginDescription&)>& refuse)
{
    std::string reason;
    auto module = kr9clap::ClapModule::open (file.getFullPathName().toStdString(), reason);
    const auto descriptors = module != nullptr ? module->descriptors() : std::vector<kr9clap::Descriptor>();

    if (module != nullptr && descriptors.empty())
        reason = "no CLAP plug-in could be read from " + file.getFullPathName().toStdString();

    if (! reason.empty())
    {
        error = juce::String::fromUTF8 (reason.c_str());
        return {};
    }

    // The rescan handler reaches the instance made below through this slot.
    auto instanceSlot = std::make_shared<ClapPluginInstance*> (nullptr);
    kr9clap::HostOptions options;
    options.onParamsRescan = [instanceSlot] (uint32_t)
    {
        if (*instanceSlot != nullptr)
            (*instanceSlot)->refreshValues();
    };

    // Checked before anything is instantiated; the channel count is the
    // stereo default until the plug-in's ports say otherwise.
    LoadedClap loaded;
    loaded.description = describe (descriptors.front(), file, 2);

    if (refuse)
        error = refuse (loaded.description);
    if (error.isNotEmpty())
        return {};

    auto plugin = kr9clap::ClapPlugin::create (module, descriptors.front().id, reason, options);
    if (plugin == nullptr)
    {
        error = file.getFullPathName() + ": " + juce::String::fromUTF8 (reason.c_str());
        return {};
    }

    const auto inputs = plugin->audioPorts (true);
    // The first input port sets the layout, held to mono or stereo: 6 channels become 2, 0 become
    // 1, and a plug-in without input ports gets 2.
    const auto channels = inputs.empty() ? 2u : juce::jlimit (1u, 2u, inputs.front().channel_count);
    loaded.description.numInputChannels = loaded.description.numOutputChannels = (int) channels;

    auto instance = std::make_unique<ClapPluginInstance> (std::move (plugin), loaded.description, channels);
    *instanceSlot = instance.get();
    // Gives the instance a rate before it is prepared, which the tail length calculation uses.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    loaded.instance = std::move (instance);
    return loaded;
}

// Reads the descriptor without creating a plug-in. The reason for a failure is dropped, so an
// unreadable file and an empty version look the same to the caller.
juce::String clapFileVersion (const juce::File& file)
{
    std::string reason;
    const auto module = kr9clap::ClapModule::open (file.getFullPathName().toStdString(), reason);
    const auto descriptors = module != nullptr ? module->descriptors() : std::vector<kr9clap::Descriptor>();
    return descriptors.empty() ? juce::String() : juce::String::fromUTF8 (descriptors.front().version.c_str());
}
} // namespace kr9host
