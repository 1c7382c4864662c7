#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A .clap file hosted through the project's own CLAP host (host/clap) behind
// the framework's plug-in instance interface, so the command-line host and
// the tests treat it as they treat a VST3 or LV2 bundle.
namespace kr9clap
{
class ClapModule;
}

namespace kr9host
{
struct LoadedClap
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// The module's first plug-in, described. `refuse`, when given, sees the
// description first and returns a reason to refuse it, or an empty string.
// Nothing, with a one-line reason in `error`, when it cannot be loaded.
LoadedClap loadClapFile (const juce::File& file, double sampleRate, int blockSize, juce::String& error,
                         const std::function<juce::String (const juce::PluginDescription&)>& refuse);

// The version the file's first plug-in gives, or empty when it cannot be read.
juce::String clapFileVersion (const juce::File& file);
} // namespace kr9host
