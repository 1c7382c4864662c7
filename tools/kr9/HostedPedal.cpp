#include "HostedPedal.h"

#include "Errors.h"

#include <PluginControls.h>

#include <cmath>

namespace kr9cli
{
juce::File chosenBundle (const Options& options)
{
    if (options.plugin.has_value())
        return resolvePath (*options.plugin);

    if (options.command == "info" && options.positionals.size() == 1)
        return resolvePath (options.positionals[0]);

    return kr9host::defaultInstalledBundle();
}

std::unique_ptr<kr9host::LoadedPlugin> loadPedal (const juce::File& bundle, double sampleRate, int blockSize)
{
    juce::String error;
    auto plugin = kr9host::loadBundle (bundle, sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        auto message = "cannot load the plug-in: " + error.replaceCharacters ("\r\n", "  ").trim();

        if (! bundle.exists() && bundle == kr9host::defaultInstalledBundle())
            message << " (install the bundle there or pass --plugin PATH)";

        throw Failure (message.toStdString());
    }

    return plugin;
}

HostedPedal::HostedPedal (const juce::File& bundle, double rate, int channels, int block, const PedalSettings& settings)
    : plugin (loadPedal (bundle, rate, block)), sampleRate (rate), numChannels (channels), blockSize (block)
{
    auto& instance = *plugin->instance;

    // Normalised and natural values coincide on the 0..1 ranges.
    const std::pair<const char*, std::optional<float>> values[] {
        { "Decay", settings.decay },
        { "Tone", settings.tone },
        { "Level", settings.level },
        { "Bypass", settings.bypass ? std::optional<float> (1.0f) : std::nullopt },
    };

    for (const auto& [name, value] : values)
        if (value.has_value() && ! kr9host::setParameter (instance, name, *value))
            throw Failure (("the plug-in has no '" + juce::String (name) + "' parameter").toStdString());

    if (! kr9host::prepareWithChannels (instance, numChannels, sampleRate, blockSize, true))
        throw Failure (("the plug-in refuses " + juce::String (numChannels == 1 ? "mono" : "stereo") + " in and out").toStdString());
}

void HostedPedal::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    jassert (buffer.getNumChannels() == numChannels);
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = juce::jmin (blockSize, numSamples - start);
        juce::AudioBuffer<float> block (channels, numChannels, start, length);
        plugin->instance->processBlock (block, noMidi);
    }
}

juce::int64 HostedPedal::reportedTailSamples() const
{
    const double seconds = plugin->instance->getTailLengthSeconds();

    if (std::isinf (seconds))
        throw Failure ("the plug-in reports an endless tail; give --tail SECONDS");

    if (! (seconds > 0.0))
        return 0;

    return (juce::int64) std::llround (seconds * sampleRate);
}
} // namespace kr9cli

namespace kr9cli
{
juce::String HostedPedal::settingsText() const
{
    juce::StringArray parts;

    for (const char* name : { "Decay", "Tone", "Level", "Bypass" })
        if (auto* parameter = kr9host::findParameter (*plugin->instance, name))
            parts.add (juce::String (name) + " " + parameter->getCurrentValueAsText());

    return parts.joinIntoString (", ");
}
} // namespace kr9cli
