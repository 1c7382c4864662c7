#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Small helpers for driving a hosted plug-in from a host program or a test.
// Through VST3 the parameter IDs are hashes, so parameters are found by name.
namespace kr9host
{
// The `occurrence`-th parameter (counting from 0) whose name is `name`, or
// nullptr. The pedal's own "Bypass" is occurrence 0; the wrapper's host
// bypass, listed last under the same name, is occurrence 1.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name, int occurrence = 0);

// Sets a parameter through the host-facing path (normalised value 0..1).
// Returns false when no such parameter exists.
bool setParameter (juce::AudioProcessor& processor, const juce::String& name, float normalisedValue, int occurrence = 0);

// Releases the plug-in, asks for `numChannels` in and out on the main buses,
// then prepares it again at the given rate and block size. Returns false,
// leaving the plug-in released, when the plug-in refuses the layout.
bool prepareWithChannels (juce::AudioProcessor& processor, int numChannels, double sampleRate, int blockSize, bool offline);
} // namespace kr9host
