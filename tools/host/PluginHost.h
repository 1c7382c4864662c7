#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// Loads a .vst3 or .lv2 bundle through the framework's VST3 or LV2 hosting,
// the way a DAW does, or a .clap file through the project's own CLAP host
// (host/clap) behind the framework's instance interface. Call from the message thread (a
// ScopedJuceInitialiser_GUI's thread).
namespace kr9host
{
class PrivateLv2Folder;

struct LoadedPlugin
{
    // Through LV2, the folder that lets the framework see this bundle alone;
    // destroyed last.
    std::shared_ptr<PrivateLv2Folder> lv2Folder;
    juce::PluginDescription description;
    // Kept for as long as the instance, which is destroyed first.
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Returns an instance of the first audio class in the bundle, or nothing with
// a one-line reason in `error`. The bundle's name ending (.vst3, .lv2 or
// .clap) picks the format. Exactly that bundle is loaded, whatever is installed
// elsewhere: a VST3 bundle by its path, an LV2 bundle in a world that holds
// it alone. The description's version is the bundle's (through LV2 read from
// its doap:revision, which the framework does not pass on).
// `check`, when given, sees the description before anything is instantiated
// and returns a reason to refuse the plug-in, or an empty string to load it.
// An LV2 bundle may hold one plug-in per channel layout: `numChannels` picks
// the one with that many inputs, 0 (or none such) the widest.
using DescriptionCheck = std::function<juce::String (const juce::PluginDescription&)>;
std::unique_ptr<LoadedPlugin> loadBundle (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error,
                                          const DescriptionCheck& check = {}, int numChannels = 0);

// Where the pedal's VST3 bundle and CLAP file are installed for hosts to
// find, in the order they are searched: this user's ~/.vst3, then
// /usr/local/lib/vst3, then /usr/lib/vst3 (where the Debian package puts
// it); then the CLAP file along CLAP_PATH when it is set, in ~/.clap, and in
// /usr/lib/clap (the package's).
juce::Array<juce::File> installedBundleCandidates();

// The first candidate that exists, or nothing (juce::File()).
juce::File findInstalledBundle();

// A copy of the pedal installed where hosts look for plug-ins.
struct InstalledCopy
{
    juce::String format;  // "VST3", "LV2", "CLAP"
    juce::File bundle;
    juce::String version; // empty when the copy cannot be read
    bool hostsLoadIt = false;
};

// Every installed copy, format by format, each format's in its search order:
// VST3 as installedBundleCandidates(); LV2 along LV2_PATH when it is set, else
// lilv's default ~/.lv2, /usr/local/lib/lv2, /usr/lib/lv2. The copy hosts
// load is marked: for VST3 the first in the order the format's hosts search
// (~/.vst3, /usr/lib/vst3, /usr/local/lib/vst3), for LV2 the one lilv keeps,
// the highest lv2:minorVersion.microVersion and the first of equals; CLAP
// along CLAP_PATH, then ~/.clap, /usr/lib/clap, the first one marked. Reading a
// VST3 or CLAP copy's version loads its module (no instance).
std::vector<InstalledCopy> installedCopies();
} // namespace kr9host
