#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace kr9cli
{
// Pedal settings chosen on the command line, in their natural 0..1 range;
// unset ones keep the plug-in's defaults (or a preset's, see PresetOption.h).
struct PedalSettings
{
    std::optional<float> decay, tone, level;
    bool bypass = false;
    std::optional<juce::String> preset; // a factory preset's name or key, or a .vstpreset file
};

struct Options
{
    juce::String command;              // "info", "render", "impulse", "demo", or "help" and "version"
    juce::String text;                 // what "help" and "version" print
    juce::StringArray positionals;     // resolved against the working directory by the commands
    std::optional<juce::String> plugin;
    PedalSettings settings;
    int blockSize = 512;
    std::optional<double> tailSeconds; // unset: the plug-in's reported tail
    std::optional<double> sampleRate;
    std::optional<juce::String> plot;
    std::optional<double> demoSeconds; // unset: one pass of the phrase
};

// Parses argv[1..] (UTF-8); throws UsageError with a one-line reason.
Options parseCommandLine (const std::vector<std::string>& arguments);

// A path argument as a file, relative to the working directory.
juce::File resolvePath (const juce::String& argument);
} // namespace kr9cli
