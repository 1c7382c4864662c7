#pragma once

#include "PluginHost.h"

// The steps every format's loading shares (PluginHost.cpp), for the format
// code kept in files of its own.
namespace kr9host::loading
{
// An instance of the description through the format, which the result keeps;
// nothing, with a one-line reason in `error`, when it cannot be made.
std::unique_ptr<LoadedPlugin> instantiate (std::unique_ptr<juce::AudioPluginFormat> format, const juce::PluginDescription& description,
                                           double sampleRate, int blockSize, juce::String& error);

// Whether `check` refuses the description; its reason goes into `error`.
bool refused (const DescriptionCheck& check, const juce::PluginDescription& description, juce::String& error);
} // namespace kr9host::loading
