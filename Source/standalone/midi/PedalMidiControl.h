#pragma once

#include "JackMidiInput.h"
#include "MidiControlMap.h"
#include "MidiEventQueue.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// MIDI control of the pedal in the app: messages from the app's own JACK MIDI
// port (while the audio runs on JACK, on Linux) and from the MIDI inputs
// enabled in the audio settings (ALSA's, or Windows' MIDI devices) go through
// the learned map onto the parameters, by the same notifying path as a host's
// automation, so the face follows and the knobs glide as for any change. The
// map is kept in the app's settings under one key and read back at start; a
// value there that this version would not have written is ignored (and left
// for its editor to fix), the map then starting empty.
//
// The plug-in itself takes no MIDI: this lives in the app only.
class PedalMidiControl : private juce::MidiInputCallback,
                         private juce::ChangeListener,
                         private juce::Timer
{
public:
    static constexpr const char* settingsKey = "midiControlMap";

    // The processor is asked for each time: the app may replace it (Options >
    // Reset to default state).
    PedalMidiControl (std::function<juce::AudioProcessor*()> currentProcessor,
                      juce::AudioDeviceManager& deviceManager,
                      juce::PropertySet* settings);
    ~PedalMidiControl() override;

    const kr9midi::MidiControlMap& map() const noexcept { return controlMap; }

    void learn (kr9midi::Control control);
    void cancelLearn();
    void setFootswitchMode (kr9midi::FootswitchMode mode);
    void clearMap();

private:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void followAudioDevice();
    void apply (const kr9midi::Action& action);
    void keepMap();

    std::function<juce::AudioProcessor*()> currentProcessor;
    juce::AudioDeviceManager& deviceManager;
    juce::PropertySet* settings;
    kr9midi::MidiControlMap controlMap;

    // One queue per writing thread: each ring has a single writer.
    MidiEventQueue fromJack;
    MidiEventQueue fromDevices;
    JackMidiInput jackInput { fromJack };
};
