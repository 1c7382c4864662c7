#pragma once

#include "CommandLine.h"

#include <PluginHost.h>

namespace kr9cli
{
// The bundle the options name, or the installed one.
juce::File chosenBundle (const Options& options);

// Loads a bundle or throws Failure with the loader's reason.
std::unique_ptr<kr9host::LoadedPlugin> loadPedal (const juce::File& bundle, double sampleRate, int blockSize);

// The plug-in loaded, set to the chosen settings and prepared for offline
// processing with `numChannels` in and out.
class HostedPedal
{
public:
    HostedPedal (const juce::File& bundle, double sampleRate, int numChannels, int blockSize, const PedalSettings& settings);

    // Runs numSamples of `buffer` (from sample 0) through the plug-in in place,
    // in blocks of at most the block size.
    void process (juce::AudioBuffer<float>& buffer, int numSamples);

    // The tail the plug-in reports, in samples. The plug-in takes the settings
    // at its first processed block, so ask after processing something.
    juce::int64 reportedTailSamples() const;

    // "Decay 0.500, Tone 0.600, ..." as the plug-in words its current settings.
    juce::String settingsText() const;

    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    std::unique_ptr<kr9host::LoadedPlugin> plugin;
    double sampleRate;
    int numChannels, blockSize;
    juce::MidiBuffer noMidi;
};
} // namespace kr9cli
