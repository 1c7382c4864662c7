#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

// The pedal's face as the snapshot tool paints it, and whether a window shows
// it. A program that uses these defines KR9_SNAPSHOT_TOOL, the tool's path.
namespace kr9test
{
// The face painted offscreen with the tool's settings (e.g. "--decay", "0.8";
// none for the defaults); an invalid image if the tool fails.
juce::Image pedalSnapshot (const juce::StringArray& settings = {});

// "" when the top left of `shown` is `pedal`, otherwise what differs.
std::string faceDifferences (const juce::Image& shown, const juce::Image& pedal);
} // namespace kr9test
