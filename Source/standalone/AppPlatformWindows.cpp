#include "AppPlatform.h"

namespace appplatform
{
// Under the user's application data folder (%APPDATA%), in the maker's folder
// as Windows programs keep theirs.
juce::String settingsFolder()
{
    return "Quelmar Pedals\\KR-9 Reverb";
}

const char* helpText()
{
    return "Usage: \"KR-9 Reverb.exe\" [--help | --version]\n"
           "Opens the KR-9 Reverb pedal in a window and plays the audio input through it\n"
           "(Windows Audio or DirectSound; Options > Audio/MIDI Settings picks the device).\n"
           "A MIDI controller drives it through the MIDI inputs ticked in the settings:\n"
           "right-click a knob or the footswitch to learn its CC. The settings, the MIDI\n"
           "map among them, are kept in %APPDATA%\\Quelmar Pedals\\KR-9 Reverb\\KR-9 Reverb.settings.\n";
}

const char* commandName()
{
    return "\"KR-9 Reverb.exe\"";
}
} // namespace appplatform
