#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Small helpers for driving a hosted plug-in from a host program or a test.
// Through VST3 the parameter IDs are hashes and through LV2 URIs, so
// parameters are found by name.
namespace kr9host
{
// The plug-in's own parameter named `name`, or nullptr. The host's bypass is
// never it, though the framework names that "Bypass" too: through VST3 the
// wrapper's "byps", listed last; through LV2 the lv2:enabled port, listed
// first.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name);

// Sets a parameter through the host-facing path (normalised value 0..1).
// Returns false when no such parameter exists.
bool setParameter (juce::AudioProcessor& processor, const juce::String& name, float normalisedValue);

// Releases the plug-in, asks for `numChannels` in and out on the main buses,
// then prepares it again at the given rate and block size. Returns false,
// leaving the plug-in released, when the plug-in refuses the layout.
bool prepareWithChannels (juce::AudioProcessor& processor, int numChannels, double sampleRate, int blockSize, bool offline);
} // namespace kr9host
