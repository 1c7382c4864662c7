#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <memory>

// Every hosted test runs on the message thread that the test environment
// starts, as a DAW calls VST3 plug-ins from its UI thread.
namespace kr9test
{
juce::File builtBundle();

// A fresh instance of the built bundle; fails the calling test when the
// bundle cannot be loaded.
std::unique_ptr<kr9host::LoadedPlugin> loadBuiltBundle (double sampleRate = 44100.0, int blockSize = 512);

// The ID a VST3 host sees for the pedal's parameter `id`: the framework
// hashes the string ID and clears the top bit, so stored automation follows
// the ID, not the position.
juce::String vst3ParameterId (const juce::String& id);

// A parameter's value as a host reads it, by the pedal's string ID (-1 when
// the host lists no such parameter).
float valueOf (juce::AudioProcessor& plugin, const juce::String& id);

// The plug-in's own raw value for a float parameter that the host set to the
// given normalised value: the framework maps it into the range and snaps it
// to the 0.001 grid before the audio thread reads it.
float rawValueForNormalised (float normalised);
} // namespace kr9test
