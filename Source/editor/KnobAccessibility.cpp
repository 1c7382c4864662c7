// A pedal knob as assistive technology sees it: a slider, titled as its
// parameter, whose value reads as the host shows it and is set through the
// knob's own host gesture.
#include "PedalKnob.h"

#include <cstdlib>

namespace
{
class KnobValue : public juce::AccessibilityValueInterface
{
public:
    explicit KnobValue (PedalKnob& knobIn) : knob (knobIn) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return knob.getValue(); }
    juce::String getCurrentValueAsString() const override { return knob.valueText(); }
    void setValue (double newValue) override { knob.setValueFromAssistance (newValue); }

    // The texts are plain numbers, as the host shows them; anything that
    // does not read as one whole changes nothing.
    void setValueAsString (const juce::String& text) override
    {
        const auto trimmed = text.trim().toStdString();
        char* end = nullptr;
        const double value = std::strtod (trimmed.c_str(), &end);
        if (! trimmed.empty() && end == trimmed.c_str() + trimmed.size())
            setValue (value);
    }

    // Steps of the arrow keys' size.
    AccessibleValueRange getRange() const override
    {
        const auto length = knob.getMaximum() - knob.getMinimum();
        return { { knob.getMinimum(), knob.getMaximum() }, length * PedalKnob::smallStep };
    }

private:
    PedalKnob& knob;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> PedalKnob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<KnobValue> (*this) });
}
