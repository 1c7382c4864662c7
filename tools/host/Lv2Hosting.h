#pragma once

#include "PluginHost.h"

// What the hosting code does with LV2 bundles, where the build hosts them
// (KR9_HOST_LV2): Lv2Hosting.cpp through the framework's LV2 hosting, or
// Lv2HostingLeftOut.cpp, which refuses them in one line and finds no copies.
namespace kr9host
{
std::unique_ptr<LoadedPlugin> loadLv2 (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error,
                                       const DescriptionCheck& check, int numChannels);

// The installed LV2 copies, as installedCopies() describes them.
void addLv2Copies (std::vector<InstalledCopy>& copies, const juce::String& pedalName);
} // namespace kr9host
