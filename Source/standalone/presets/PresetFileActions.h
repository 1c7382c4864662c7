#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What the app's Presets menu does to the pedal, through the processor's own
// state path (as a host restores a session): a factory preset, a .vstpreset
// file opened or saved. Framework-light so the tests run it in process.
namespace kr9app
{
void loadFactoryPreset (juce::AudioProcessorValueTreeState& parameters, const kr9::FactoryPreset& preset);

struct Opened
{
    bool ok = false;
    juce::String name;    // the file's preset name, else the file's own
    juce::String problem; // one line, when not ok; nothing is changed then
};

Opened openPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file);

// Writes the current setting as a .vstpreset named for the file; the error
// line, or empty when written.
juce::String savePresetFile (juce::AudioProcessor& processor, const juce::File& file);
} // namespace kr9app
