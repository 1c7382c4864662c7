#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small label under a knob with the value being set. Shown while the player
// moves the knob, gone a moment after the movement ends; hidden, it draws nothing.
class KnobReadout : public juce::Component,
                    private juce::Timer
{
public:
    static constexpr int lingerMs = 900;

    KnobReadout();
    ~KnobReadout() override = default;

    // Shows text under a knob with the given bounds (in the parent's coordinates),
    // and keeps it until hideSoon().
    void show (const juce::String& text, juce::Rectangle<int> knobBounds);
    void hideSoon();

    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

    // It repeats the knob's own value, which assistive technology reads there.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

private:
    void timerCallback() override;

    juce::String text;

    // Lets the editor tests end the linger without waiting for it.
    friend struct Kr9EditorProbe;

    JUCE_DECLARE_NON_COPYABLE (KnobReadout)
};
