#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The app's Presets button in the window's title bar, beside Options: the
// factory presets, and a setting saved to or opened from a .vstpreset file
// (the VST3 preset format, so the files go both ways between the app and
// VST3 hosts). The loaded preset's name is in the window's title until a knob
// or the footswitch moves; a file that holds no preset of the pedal is
// refused with one line, nothing changed.
class AppPresetMenu : private juce::Timer
{
public:
    AppPresetMenu (juce::DocumentWindow& window, std::function<Kr9Processor*()> processor);
    ~AppPresetMenu() override;

    // Where the button goes: the window's title bar, from its left.
    void place (int left, int titleBarHeight);

private:
    void showMenu();
    void loaded (const juce::String& name);
    void chooseFile (bool save);
    void timerCallback() override;
    std::array<float, 4> currentValues() const;
    void showTitle();

    juce::DocumentWindow& window;
    std::function<Kr9Processor*()> processorOf;
    juce::String plainTitle;
    juce::TextButton button { "Presets" };
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String loadedName; // empty once a control has moved
    std::array<float, 4> valuesWhenLoaded {};
};
