#pragma once

#include "AppWindow.h"
#include "ChildProcess.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kr9test
{
inline const std::string appTitle = "KR-9 Reverb";

// A home directory of the test's own for one or more runs of the app: its
// settings file lives in ~/.config, where the app keeps them between runs.
class AppHome
{
public:
    AppHome();
    ~AppHome();

    juce::File settingsFile() const;
    juce::File file (const std::string& name) const { return directory.getChildFile (name); }

    // A settings file as the app writes it, from the values given.
    void writeSettings (const juce::String& audioSetupXml, std::optional<bool> muteInput) const;
    std::unique_ptr<juce::PropertiesFile> readSettings() const;
    // The pedal's values in the state the app saved on its way out, by
    // parameter id; empty when there is none.
    std::map<std::string, float> savedPedalValues() const;

    // Starts the app here. jackServer names the only JACK server it may find.
    std::unique_ptr<ChildProcess> launchApp (const std::string& jackServer) const;
    std::string appLog() const;

private:
    juce::File directory;
};

// The audio set-up a user picks in the settings dialog: JACK, through the
// server's own ports.
juce::String jackAudioSetupXml (int sampleRate, int bufferSize);

// The pedal face as the snapshot tool renders it offscreen, at a scale of 1
// to 4 device pixels to the face's own.
juce::Image pedalSnapshot (const AppHome& home, int scale = 1);

// The notice the app shows while no audio device is open, rendered offscreen.
juce::Image noAudioDeviceNotice (int width);

// Where the notice's settings button sits, from the notice's top left.
juce::Point<int> noticeSettingsButtonCentre (int width);

// How many pixels may differ by one level where the app's window and the
// snapshot tool paint the same face: none on JUCE 7 at 1x, three knob-edge
// pixels on JUCE 8 (see StandaloneFixture.cpp).
int pixelsOneLevelOffAt1x();

// Where needle appears in haystack, compared pixel for pixel (RGB) over the
// needle's opaque pixels, up to oneLevelOff pixels a single level off; nothing
// if it appears nowhere.
std::optional<juce::Point<int>> findImage (const juce::Image& haystack, const juce::Image& needle,
                                           int oneLevelOff = pixelsOneLevelOffAt1x());

// Grabs the window until the pedal shows in it (the first paint may still be
// on its way), and gives the pedal's position.
std::optional<juce::Point<int>> waitForPedal (AppWindow& window, const juce::Image& pedal, juce::Image& grabbed,
                                              int oneLevelOff = pixelsOneLevelOffAt1x());
} // namespace kr9test
