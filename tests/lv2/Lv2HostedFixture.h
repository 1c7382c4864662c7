#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <memory>

// The built LV2 bundle through the framework's LV2 hosting, and the built
// VST3 bundle beside it for comparisons. Runs on the test environment's
// message thread.
namespace kr9lv2test
{
juce::File builtLv2Bundle();
juce::File builtVst3Bundle();

// A fresh instance; fails the calling test when the bundle cannot be loaded.
std::unique_ptr<kr9host::LoadedPlugin> loadBuilt (const juce::File& bundle, double sampleRate = 44100.0, int blockSize = 512);

// A parameter by its string ID: through VST3 the host sees a hash of it,
// through LV2 "sym:" and the symbol of its control port, which is the ID.
juce::AudioProcessorParameter* parameterById (juce::AudioProcessor& plugin, const juce::String& id);

// The plug-in's values as a host reads them. Through LV2 they arrive only
// while the plug-in runs, so run a block before reading.
float valueOf (juce::AudioProcessor& plugin, const juce::String& id);
void runOneBlock (juce::AudioProcessor& plugin, int blockSize = 64);
} // namespace kr9lv2test
