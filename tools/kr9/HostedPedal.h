#pragma once

#include "CommandLine.h"

#include <PluginHost.h>

namespace kr9cli
{
// The bundle the options name, or else the first installed one (see
// kr9host::installedBundleCandidates); throws Failure when there is none.
juce::File chosenBundle (const Options& options);

// Whether the options name a bundle (--plugin, or info's BUNDLE).
bool bundleNamed (const Options& options);

// Loads a bundle or throws Failure with the loader's reason. Through LV2,
// `numChannels` picks the bundle's plug-in with that many (0: the widest).
std::unique_ptr<kr9host::LoadedPlugin> loadPedal (const juce::File& bundle, double sampleRate, int blockSize, int numChannels = 0);

// The plug-in loaded, set to the chosen settings and prepared for offline
// processing with `numChannels` in and out.
class HostedPedal
{
public:
    HostedPedal (const juce::File& bundle, double sampleRate, int numChannels, int blockSize, const PedalSettings& settings);

    // Runs numSamples of `buffer` (from sample 0) through the plug-in in place,
    // in blocks of at most the block size.
    void process (juce::AudioBuffer<float>& buffer, int numSamples);

    // The tail the plug-in reports, in samples (through LV2, which carries no
    // tail, the pedal's rule for its decay); none when bypassed, whatever the
    // format. The plug-in takes the settings at its first processed block,
    // so ask after processing something.
    juce::int64 reportedTailSamples() const;

    // "Decay 0.500, Tone 0.600, ..." as the plug-in words its current settings.
    juce::String settingsText() const;

    // Loaded through the framework's LV2 hosting.
    bool isLv2() const;

    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    std::unique_ptr<kr9host::LoadedPlugin> plugin;
    double sampleRate;
    int numChannels, blockSize;
    bool bypassed;
    juce::MidiBuffer noMidi;
    juce::AudioBuffer<float> monoThroughStereo; // two channels when a mono run goes through a stereo-only plug-in
};
} // namespace kr9cli
