#pragma once

#include <juce_core/juce_core.h>

// What the app says about itself and where it keeps its settings, which
// differ by platform: AppPlatformPosix.cpp beside AppPlatformWindows.cpp, the
// build choosing one.
namespace appplatform
{
// The settings file's folder as the framework's PropertiesFile takes it
// (Options::folderName): the file in it is "KR-9 Reverb.settings".
juce::String settingsFolder();

// What --help prints: how the app plays, takes MIDI and keeps its settings.
const char* helpText();

// How the app is named in its messages on the terminal.
const char* commandName();
} // namespace appplatform
