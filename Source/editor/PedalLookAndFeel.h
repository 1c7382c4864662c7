#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The stock V4 look with only the rotary knob redrawn as a pedal knob.
class PedalLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ~PedalLookAndFeel() override = default;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;
};
