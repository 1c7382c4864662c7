#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The strip under the pedal that tells the player no audio device is open
// (no sound card, a JACK server that is not running, or Windows with no audio
// device), with a button to the
// audio settings.
class NoAudioDeviceNotice : public juce::Component
{
public:
    static constexpr int height = 30;
    static constexpr juce::uint32 backgroundArgb = 0xff8a2a22;

    NoAudioDeviceNotice();

    std::function<void()> onSettingsClicked;
    juce::Rectangle<int> settingsButtonBounds() const { return settingsButton.getBounds(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label message;
    juce::TextButton settingsButton;
};
