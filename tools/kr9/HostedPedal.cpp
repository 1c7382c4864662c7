#include "HostedPedal.h"

#include "Errors.h"
#include "Kr9Rounding.h"

#include <PluginControls.h>

#include "../../Source/plugin/TailLength.h"

#include <cmath>

namespace kr9cli
{
bool bundleNamed (const Options& options)
{
    return options.plugin.has_value() || (options.command == "info" && options.positionals.size() == 1);
}

juce::File chosenBundle (const Options& options)
{
    if (options.plugin.has_value())
        return resolvePath (*options.plugin);

    if (bundleNamed (options))
        return resolvePath (options.positionals[0]);

    const auto installed = kr9host::findInstalledBundle();

    if (installed == juce::File())
    {
        juce::StringArray places;
        for (const auto& candidate : kr9host::installedBundleCandidates())
            places.add (candidate.getParentDirectory().getFullPathName());
        places.removeDuplicates (false);
        throw Failure (("no KR-9 Reverb.vst3 or .clap installed in " + places.joinIntoString (", ")
                        + " (install it there or pass --plugin PATH)").toStdString());
    }

    return installed;
}

std::unique_ptr<kr9host::LoadedPlugin> loadPedal (const juce::File& bundle, double sampleRate, int blockSize, int numChannels)
{
    // The pedal by its LV2 URIs (stereo or mono), or by the name and maker
    // its VST3 class gives; another plug-in is never run in its place.
    const auto isThePedal = [&bundle] (const juce::PluginDescription& description)
    {
        const bool isLv2 = description.pluginFormatName == "LV2";
        const auto found = isLv2 ? "<" + description.fileOrIdentifier + ">"
                                 : "\"" + description.name + "\" by \"" + description.manufacturerName + "\"";
        const auto wanted = isLv2 ? "<" + juce::String (KR9_LV2_URI) + ">" : juce::String ("\"KR-9 Reverb\" by \"Quelmar Pedals\"");
        const bool isMono = isLv2 && found == "<" + juce::String (KR9_LV2_MONO_URI) + ">";
        return found == wanted || isMono ? juce::String() : bundle.getFullPathName() + " holds the plug-in " + found + ", not the KR-9 Reverb (" + wanted + ")";
    };

    juce::String error;
    auto plugin = kr9host::loadBundle (bundle, sampleRate, blockSize, error, isThePedal, numChannels);

    if (plugin == nullptr)
        throw Failure (("cannot load the plug-in: " + error.replaceCharacters ("\r\n", "  ").trim()).toStdString());

    return plugin;
}

HostedPedal::HostedPedal (const juce::File& bundle, double rate, int channels, int block, const PedalSettings& settings)
    : plugin (loadPedal (bundle, rate, block, channels)), sampleRate (rate), numChannels (channels), blockSize (block),
      bypassed (settings.bypass)
{
    auto& instance = *plugin->instance;

    // Normalised and natural values coincide on the 0..1 ranges.
    const std::pair<const char*, std::optional<float>> values[] {
        { "Decay", settings.decay },
        { "Tone", settings.tone },
        { "Level", settings.level },
        { "Bypass", settings.bypass ? std::optional<float> (1.0f) : std::nullopt },
    };

    // The settings go in once the plug-in is prepared: the framework's LV2
    // hosting makes a new instance when preparing, from a state saved before
    // it has passed the values set until then to the plug-in's ports.
    const auto applySettings = [&]
    {
        for (const auto& [name, value] : values)
            if (value.has_value() && ! kr9host::setParameter (instance, name, *value))
                throw Failure (("the plug-in has no '" + juce::String (name) + "' parameter").toStdString());
    };

    if (kr9host::prepareWithChannels (instance, numChannels, sampleRate, blockSize, true))
    {
        applySettings();
        return;
    }

    // An LV2 plug-in offers only the layout its ports declare; a bundle
    // without a mono plug-in (an older one) runs mono through its stereo
    // one's left channel (the same network a mono layout uses), with the
    // right fed the same signal and dropped.
    if (numChannels == 1 && isLv2() && kr9host::prepareWithChannels (instance, 2, sampleRate, blockSize, true))
    {
        monoThroughStereo.setSize (2, blockSize);
        applySettings();
        return;
    }

    throw Failure (("the plug-in refuses " + juce::String (numChannels == 1 ? "mono" : "stereo") + " in and out").toStdString());
}

void HostedPedal::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    jassert (buffer.getNumChannels() == numChannels);
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = juce::jmin (blockSize, numSamples - start);

        if (monoThroughStereo.getNumChannels() == 2)
        {
            monoThroughStereo.copyFrom (0, 0, buffer, 0, start, length);
            monoThroughStereo.copyFrom (1, 0, buffer, 0, start, length);
            juce::AudioBuffer<float> block (monoThroughStereo.getArrayOfWritePointers(), 2, 0, length);
            plugin->instance->processBlock (block, noMidi);
            buffer.copyFrom (0, start, monoThroughStereo, 0, 0, length);
            continue;
        }

        juce::AudioBuffer<float> block (channels, numChannels, start, length);
        plugin->instance->processBlock (block, noMidi);
    }
}

bool HostedPedal::isLv2() const
{
    return plugin->description.pluginFormatName == "LV2";
}

juce::int64 HostedPedal::reportedTailSamples() const
{
    // Bypassed, the pedal passes its input and nothing rings on: its CLAP
    // build reports no tail then, and the other formats' renders are cut
    // alike, so every format gives the same file.
    if (bypassed)
        return 0;

    double seconds = plugin->instance->getTailLengthSeconds();

    // LV2 gives a plug-in no way to report its tail, so the pedal's own rule
    // applies, to the decay the plug-in holds: the host's value snapped to the
    // plug-in's 0.001 steps as the plug-in snaps it.
    if (isLv2())
        if (auto* decay = kr9host::findParameter (*plugin->instance, "Decay"))
            seconds = kr9TailSeconds (juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f).convertFrom0to1 (decay->getValue()));

    if (std::isinf (seconds))
        throw Failure ("the plug-in reports an endless tail; give --tail SECONDS");

    if (! (seconds > 0.0))
        return 0;

    if (seconds * sampleRate >= 0x1p62)
        throw Failure ("the plug-in reports a tail too long to render; give --tail SECONDS");

    return (juce::int64) kr9RoundedHalfAway (seconds * sampleRate);
}
} // namespace kr9cli

namespace kr9cli
{
namespace
{
// Through LV2 the plug-in's own value texts do not reach the host, which
// shows bare numbers; these read as the pedal words its values through VST3:
// three decimals for its 0.001 steps, On or Off for the switch.
juce::String lv2ValueText (juce::AudioProcessorParameter& parameter)
{
    if (parameter.getNumSteps() == 2)
        return parameter.getValue() >= 0.5f ? "On" : "Off";
    return juce::String (juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f).convertFrom0to1 (parameter.getValue()), 3);
}
} // namespace

juce::String HostedPedal::settingsText() const
{
    juce::StringArray parts;

    for (const char* name : { "Decay", "Tone", "Level", "Bypass" })
        if (auto* parameter = kr9host::findParameter (*plugin->instance, name))
            parts.add (juce::String (name) + " " + (isLv2() ? lv2ValueText (*parameter) : parameter->getCurrentValueAsText()));

    return parts.joinIntoString (", ");
}
} // namespace kr9cli
