#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <memory>

// Every hosted test runs on the message thread that the test environment
// starts, as a DAW calls VST3 plug-ins from its UI thread.
namespace kr9test
{
// The built VST3 bundle.
juce::File builtBundle();

// A fresh instance of a bundle through the framework's hosting (any format
// kr9host::loadBundle takes); fails the calling test when it cannot be
// loaded.
std::unique_ptr<kr9host::LoadedPlugin> loadBuilt (const juce::File& bundle, double sampleRate = 44100.0, int blockSize = 512);

// A fresh instance of the built VST3 bundle, as loadBuilt.
std::unique_ptr<kr9host::LoadedPlugin> loadBuiltBundle (double sampleRate = 44100.0, int blockSize = 512);

// The ID a VST3 host sees for the pedal's parameter `id`: the framework
// hashes the string ID and clears the top bit, so stored automation follows
// the ID, not the position.
juce::String vst3ParameterId (const juce::String& id);

// A parameter by the pedal's string ID: through VST3 the host sees a hash of
// it, through LV2 "sym:" and the symbol of its control port, which is the ID.
juce::AudioProcessorParameter* parameterById (juce::AudioProcessor& plugin, const juce::String& id);

// The plug-in's values as a host reads them (-1 for an ID it does not list).
// Through LV2 they arrive only while the plug-in runs, so run a block before
// reading.
float valueOf (juce::AudioProcessor& plugin, const juce::String& id);
void runOneBlock (juce::AudioProcessor& plugin, int blockSize = 64);

// The plug-in's own raw value for a float parameter that the host set to the
// given normalised value: the framework maps it into the range and snaps it
// to the 0.001 grid before the audio thread reads it.
float rawValueForNormalised (float normalised);
} // namespace kr9test
