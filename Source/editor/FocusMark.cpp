/*
 * Keeps one flag, set when focus arrives by the Tab key and cleared when it leaves, and draws a
 * dashed ring while it is set.
 */
#include "FocusMark.h"

#include "Palette.h"

#include <utility>

bool FocusMark::gained (juce::Component::FocusChangeType cause) noexcept
{
    const bool fromKeys = cause == juce::Component::focusChangedByTabKey;
    // exchange returns the old flag, so the result is true only on a change.
    return std::exchange (shown, fromKeys) != fromKeys;
}

bool FocusMark::lost() noexcept
{
    return std::exchange (shown, false);
}

void FocusMark::draw (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (! shown)
        return;

    // Cream on the green enclosure, in a dashed ring no printed part uses.
    juce::Path ring;
    ring.addEllipse (area);
    juce::Path dashed;
    const float dashes[] = { 4.0f, 3.0f };
    juce::PathStrokeType (2.0f).createDashedStroke (dashed, ring, dashes, 2);
    g.setColour (Palette::cream);
    g.fillPath (dashed);
}
