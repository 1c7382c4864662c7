#pragma once

#include "PedalMidiControl.h"

// The menu a right-click on a knob or the footswitch opens in the app: the
// control's CC, "Learn MIDI CC" (or cancelling a learn under way), the
// footswitch's two ways of following its CC, and clearing the whole map.
void showMidiLearnMenu (PedalMidiControl& midiControl, kr9midi::Control control);

// The control a parameter of the processor stands for, if any.
std::optional<kr9midi::Control> controlForParameter (const juce::String& parameterId);
