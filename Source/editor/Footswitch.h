#pragma once

#include "FocusMark.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The footswitch as a control of its own over the painted one, which the
// editor keeps drawing: reached with Tab after the knobs, stomped with Space
// or Return, and a toggle button titled "Bypass" for assistive technology,
// whose toggle and press actions stomp it. Every stomp writes the bypass
// parameter through the host-notifying path, as a click does. Mouse clicks
// pass through to the editor, which stomps it the same way.
class Footswitch : public juce::Component
{
public:
    Footswitch();
    ~Footswitch() override = default;

    // The parameter it switches; null once the processor is gone, when a
    // stomp changes nothing.
    void setParameter (juce::RangedAudioParameter* bypass) noexcept { parameter = bypass; }

    // Down: the pedal is bypassed.
    bool isDown() const;
    void stomp();

    // Told after each stomp, so the face can show the new state at once.
    std::function<void()> onStomp;

    // The state assistive technology reads has changed (the editor sees
    // every change, from the player or from the host).
    void stateChanged();

    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paint (juce::Graphics& g) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    FocusMark focusMark;

    JUCE_DECLARE_NON_COPYABLE (Footswitch)
};
