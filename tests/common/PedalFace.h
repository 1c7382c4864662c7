#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

// The pedal's face as the snapshot tool paints it, and whether a window shows
// it. A program that uses these defines KR9_SNAPSHOT_TOOL, the tool's path.
namespace kr9test
{
// JUCE 8 paints a knob's ring edge one level lighter in a window than in the
// offscreen snapshot, at one pixel per knob where the edge meets the bottom
// of its bounds (row 207 of the face); JUCE 7 paints them alike. Nothing
// else may differ.
#if JUCE_MAJOR_VERSION >= 8
inline constexpr int knobEdgePixelsOneLevelOff = 3;
#else
inline constexpr int knobEdgePixelsOneLevelOff = 0;
#endif

// The face painted offscreen with the tool's settings (e.g. "--decay", "0.8";
// none for the defaults); an invalid image if the tool fails.
juce::Image pedalSnapshot (const juce::StringArray& settings = {});

// "" when the top left of `shown` is `pedal`, otherwise what differs.
std::string faceDifferences (const juce::Image& shown, const juce::Image& pedal);
} // namespace kr9test
