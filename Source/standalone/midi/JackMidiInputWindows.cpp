#include "JackMidiInput.h"

// JACK is the Linux app's audio server; on Windows the app plays through the
// framework's Windows audio devices, and a MIDI controller reaches the pedal
// through the framework's Windows MIDI inputs ticked in the audio settings,
// which PedalMidiControl already listens to. Never asked to open here, as
// the audio is never on JACK.
std::string JackMidiInput::open()
{
    return "JACK is not part of the Windows app: tick the controller under Options > Audio/MIDI Settings";
}

void JackMidiInput::close()
{
}
