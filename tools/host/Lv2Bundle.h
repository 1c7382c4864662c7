#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Finding the plug-in of one .lv2 bundle through the framework's LV2 hosting,
// which knows plug-ins by URI only and loads the standard locations (~/.lv2,
// /usr/lib/lv2, /usr/local/lib/lv2) before anything else.
namespace kr9host
{
// The URI of the plug-in that `bundle` declares, loaded into `format`'s world,
// or an empty string with a one-line reason in `error`. A bundle whose URI is
// already taken by one in a standard location is refused: the framework (like
// every LV2 host) keeps the first bundle of a URI, so the other would run.
juce::String findLv2PluginUri (juce::LV2PluginFormat& format, const juce::File& bundle, juce::String& error);

// While it lives, the LV2 libraries' own warnings (written straight to the
// standard error stream) are dropped; the loader reports one line instead.
class ScopedLv2Diagnostics
{
public:
    ScopedLv2Diagnostics();
    ~ScopedLv2Diagnostics();
    ScopedLv2Diagnostics (const ScopedLv2Diagnostics&) = delete;
    ScopedLv2Diagnostics& operator= (const ScopedLv2Diagnostics&) = delete;

private:
    int savedStderr = -1;
};
} // namespace kr9host
