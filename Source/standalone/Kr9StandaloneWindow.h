#pragma once

#include "NoAudioDeviceNotice.h"
#include "StandaloneIncludes.h"

// The framework's standalone window (pedal, options menu with the audio
// settings, input muted against feedback until the player unmutes it), plus a
// notice under the pedal while no audio device is open.
class Kr9StandaloneWindow : public juce::StandaloneFilterWindow,
                            private juce::ChangeListener
{
public:
    Kr9StandaloneWindow (const juce::String& title, juce::PropertySet* settings);
    ~Kr9StandaloneWindow() override;

    juce::BorderSize<int> getContentComponentBorder() override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateNotice();

    NoAudioDeviceNotice notice;
};
