/*
 * Draws the strip's message and button, and passes a click to onSettingsClicked if the owner has
 * set it.
 */
#include "NoAudioDeviceNotice.h"

NoAudioDeviceNotice::NoAudioDeviceNotice()
    : message ({}, "No audio device is open"),
      settingsButton ("Settings...")
{
    setOpaque (true);
    message.setColour (juce::Label::textColourId, juce::Colours::white);
    settingsButton.onClick = [this]
    {
        if (onSettingsClicked)
            onSettingsClicked();
    };
    addAndMakeVisible (message);
    addAndMakeVisible (settingsButton);
}

void NoAudioDeviceNotice::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
}

void NoAudioDeviceNotice::resized()
{
    auto area = getLocalBounds().reduced (5);
    // From a 400 by 30 strip, 390 by 20 remains: 70 for the button, 320 for the message.
    settingsButton.setBounds (area.removeFromRight (70));
    message.setBounds (area);
}
