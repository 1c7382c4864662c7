#pragma once

#include "FocusMark.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// A pedal knob: the framework's rotary slider with the handling players expect.
// Shift slows a drag or a wheel turn to a tenth of its travel, Ctrl does not
// switch to velocity mode, a focused knob moves with the arrow, Page and
// Home/End keys, each move one host gesture, and a right-click opens the
// host's own menu for the knob's parameter where the host offers one (or the
// app's own menu where it sets one). For assistive technology it is a slider
// titled as its parameter, with the host's value text, that can be set.
class PedalKnob : public juce::Slider
{
public:
    // Fractions of the knob's travel.
    static constexpr double fineTravel = 0.1;
    static constexpr double smallStep = 0.01;
    static constexpr double largeStep = 0.1;

    PedalKnob();
    ~PedalKnob() override = default;

    // The parameter the knob is attached to: its gestures frame the key moves,
    // its text is the knob's value as hosts show it, and the host's menu is
    // asked for it.
    void setHostParameter (juce::RangedAudioParameter* parameter) noexcept { hostParameter = parameter; }

    // The value as the parameter gives it to hosts.
    juce::String valueText();

    // A value asked for by assistive technology, in the knob's range: clamped
    // to it and written as one host gesture. Not a number, or while the
    // player holds the knob with the mouse, it changes nothing.
    void setValueFromAssistance (double value);

    // Told when the player moves or holds the knob, and when that movement ends.
    std::function<void()> onPlayerMove;
    std::function<void()> onPlayerRelease;

    // Where set (the standalone app sets it), a right-click calls this in
    // place of asking the host for its menu.
    std::function<void()> onMenuRequested;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paint (juce::Graphics& g) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override; // KnobAccessibility.cpp

private:
    void showHostMenu (juce::Point<float> position) const;
    void moveToProportion (double proportion);
    void tellMoved() const;
    void tellReleased() const;

    juce::RangedAudioParameter* hostParameter = nullptr;
    bool pressOpenedMenu = false;
    bool heldByMouse = false;
    FocusMark focusMark;
    juce::Point<float> lastMousePosition;   // where the mouse really is
    juce::Point<float> travelledPosition;   // where the slider is told it is

    JUCE_DECLARE_NON_COPYABLE (PedalKnob)
};
