#pragma once

#include <juce_graphics/juce_graphics.h>

// The printed colours of the pedal face, shared by the enclosure lettering and the knobs.
namespace Palette
{
    inline const juce::Colour ink    { (juce::uint32) 0xFFFFFFFF };
    inline const juce::Colour inkSub { (juce::uint32) 0xFFCFE8E2 };
    inline const juce::Colour cream  { (juce::uint32) 0xFFF3E2C7 };
    inline const juce::Colour aqua   { (juce::uint32) 0xFF7FE7D2 };
} // namespace Palette
