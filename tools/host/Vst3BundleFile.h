#pragma once

#include <juce_core/juce_core.h>

// The path the framework's VST3 hosting opens a bundle by: the bundle folder
// itself on Linux, the module inside it on Windows (Contents/x86_64-win/,
// named as the bundle), where JUCE 7 opens only that file. One
// implementation per platform, chosen by the build.
namespace kr9host
{
juce::String vst3FileToOpen (const juce::File& bundle);
} // namespace kr9host
