/*
 * Supplies the app's fixed texts and settings folder for the Posix build, as plain constants.
 */
#include "AppPlatform.h"

namespace appplatform
{
juce::String settingsFolder()
{
    // Only the folder; the file name is added to it. The help text below spells out the full path,
    // so the two must change together.
    return "~/.config";
}

const char* helpText()
{
    return "Usage: kr9-reverb [--help | --version]\n"
           "Opens the KR-9 Reverb pedal in a window and plays the audio input through it\n"
           "(JACK or ALSA; Options > Audio/MIDI Settings picks the device). A MIDI\n"
           "controller drives it through the JACK port 'KR-9 Reverb MIDI:in' or the MIDI\n"
           "inputs ticked in the settings: right-click a knob or the footswitch to learn\n"
           "its CC. The window opens at the desktop's scale (GDK_SCALE, Xft/DPI, Xft.dpi).\n"
           "The settings, the MIDI map among them, are kept in ~/.config/KR-9 Reverb.settings.\n";
}

const char* commandName()
{
    return "kr9-reverb";
}
} // namespace appplatform
