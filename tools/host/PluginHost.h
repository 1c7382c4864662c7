#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a .vst3 or .lv2 bundle through the framework's VST3 or LV2 hosting,
// the way a DAW does. Call from the message thread (a
// ScopedJuceInitialiser_GUI's thread).
namespace kr9host
{
struct LoadedPlugin
{
    juce::PluginDescription description;
    // Kept for as long as the instance, which is destroyed first.
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Returns an instance of the first audio class in the bundle, or nothing with
// a one-line reason in `error`. The bundle's name ending (.vst3 or .lv2)
// picks the format.
std::unique_ptr<LoadedPlugin> loadBundle (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

// Where the pedal's VST3 bundle is installed for hosts to find, in the order
// they are searched: this user's ~/.vst3, then /usr/local/lib/vst3, then
// /usr/lib/vst3 (where the Debian package puts it).
juce::Array<juce::File> installedBundleCandidates();

// The first candidate that exists, or nothing (juce::File()).
juce::File findInstalledBundle();
} // namespace kr9host
