/*
 * Finds and sets parameters by their displayed name, and prepares a processor with the same
 * channel count in and out.
 */
#include "PluginControls.h"

namespace kr9host
{
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    // The bypass parameter is passed over even when its name matches. Among equal names the first
    // in the processor's order wins.
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name && parameter != processor.getBypassParameter())
            return parameter;

    return nullptr;
}

bool setParameter (juce::AudioProcessor& processor, const juce::String& name, float normalisedValue)
{
    auto* parameter = findParameter (processor, name);

    if (parameter == nullptr)
        return false;

    parameter->setValueNotifyingHost (normalisedValue);
    return true;
}

bool prepareWithChannels (juce::AudioProcessor& processor, int numChannels, double sampleRate, int blockSize, bool offline)
{
    // Layout changes are only negotiated while the plug-in is inactive.
    processor.releaseResources();

    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);

    if (set.isDisabled() || set.size() != numChannels)
        return false;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! processor.setBusesLayout (layout))
        return false;

    // Set before preparing, so the processor already knows the mode when it allocates.
    processor.setNonRealtime (offline);
    processor.prepareToPlay (sampleRate, blockSize);
    // Checks the counts the processor really ended up with. A false result here still leaves it
    // prepared.
    return processor.getTotalNumInputChannels() == numChannels
        && processor.getTotalNumOutputChannels() == numChannels;
}
} // namespace kr9host
