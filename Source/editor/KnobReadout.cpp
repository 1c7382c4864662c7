/*
 * Places, shows and hides the label: show() puts it up and cancels a pending hide, hideSoon()
 * starts the countdown, and timerCallback() ends it.
 */
#include "KnobReadout.h"

#include "Palette.h"
#include "PedalFont.h"

KnobReadout::KnobReadout()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void KnobReadout::show (const juce::String& newText, juce::Rectangle<int> knobBounds)
{
    // A hide left over from the last movement would otherwise fire while the knob is moving again.
    stopTimer();

    // Centred just below the knob's pointer arc, clear of the footswitch.
    setBounds (knobBounds.getCentreX() - 30, knobBounds.getBottom() + 3, 60, 16);

    if (newText != text)
    {
        text = newText;
        repaint();
    }

    setVisible (true);
}

void KnobReadout::hideSoon()
{
    startTimer (lingerMs);
}

void KnobReadout::timerCallback()
{
    // A juce::Timer repeats until stopped; one hide is enough.
    stopTimer();
    setVisible (false);
}

void KnobReadout::paint (juce::Graphics& g)
{
    // Half a pixel in, so the 1-pixel outline stays inside the bounds.
    const auto plate = getLocalBounds().toFloat().reduced (0.5f);

    g.setColour (juce::Colour (0xFF05201Du).withAlpha (0.85f));
    g.fillRoundedRectangle (plate, 5.0f);

    g.setColour (Palette::aqua.withAlpha (0.8f));
    g.drawRoundedRectangle (plate, 5.0f, 1.0f);

    g.setColour (Palette::cream);
    g.setFont (pedalFont (11.0f, juce::Font::bold));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
