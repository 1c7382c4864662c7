#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a .vst3 bundle through the framework's VST3 hosting, the way a DAW
// does. Call from the message thread (a ScopedJuceInitialiser_GUI's thread).
namespace kr9host
{
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Returns an instance of the first audio class in the bundle, or nothing with
// a one-line reason in `error`.
std::unique_ptr<LoadedPlugin> loadBundle (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

// Where hosts look for VST3 plug-ins installed for this user.
juce::File defaultInstalledBundle();
} // namespace kr9host
