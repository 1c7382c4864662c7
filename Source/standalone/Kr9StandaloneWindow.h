#pragma once

#include "NoAudioDeviceNotice.h"
#include "PluginEditor.h"
#include "StandaloneIncludes.h"
#include "midi/PedalMidiControl.h"
#include "presets/AppPresetMenu.h"

#include <memory>

// JUCE 8 made the window's border query const.
#if JUCE_MAJOR_VERSION >= 8
 #define KR9_BORDER_QUERY_CONST const
#else
 #define KR9_BORDER_QUERY_CONST
#endif

// The framework's standalone window (pedal, options menu with the audio
// settings, input muted against feedback until the player unmutes it), plus a
// notice under the pedal while no audio device is open. A device that goes
// away on its own (a JACK server that stops) is closed by the framework without
// a change message, so the device is also looked at twice a second. MIDI
// controllers drive the pedal through a learned map, taught from a right-click
// menu on each control. A Presets button beside Options loads the factory
// presets and opens and saves .vstpreset files.
class Kr9StandaloneWindow : public juce::StandaloneFilterWindow,
                            private juce::ChangeListener,
                            private juce::Timer
{
public:
    Kr9StandaloneWindow (const juce::String& title, juce::PropertySet* settings);
    ~Kr9StandaloneWindow() override;

    juce::BorderSize<int> getContentComponentBorder() KR9_BORDER_QUERY_CONST override;
    void resized() override;

    // Quits the way a signal does: an open settings dialog has to be gone
    // before the window that owns the audio device is.
    void closeButtonPressed() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void updateNotice();
    void offerMidiLearnOnTheFace();

    NoAudioDeviceNotice notice;
    std::unique_ptr<PedalMidiControl> midiControl;
    std::unique_ptr<AppPresetMenu> presetMenu;
    // The face that has the learn menu; the app makes a new one when the
    // pedal is reset to its defaults.
    juce::Component::SafePointer<Kr9Editor> faceWithMenu;
};
