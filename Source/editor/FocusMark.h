#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The ring a control shows while it holds the keyboard focus it was given
// from the keyboard (Tab or Shift-Tab), so a player without a mouse sees
// where the keys go. A click, or focus given from code, shows none: the face
// stays as painted for players who point.
class FocusMark
{
public:
    // From the control's focusGained and focusLost; true when the mark has
    // come or gone, and the control should repaint.
    bool gained (juce::Component::FocusChangeType cause) noexcept;
    bool lost() noexcept;

    bool isShown() const noexcept { return shown; }

    // Draws the ring around `area` when shown.
    void draw (juce::Graphics& g, juce::Rectangle<float> area) const;

private:
    bool shown = false;
};
