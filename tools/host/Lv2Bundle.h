#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One .lv2 bundle through the framework's LV2 hosting, alone. The framework
// knows plug-ins by URI only, and its world always searches the standard
// locations (~/.lv2, /usr/lib/lv2, /usr/local/lib/lv2), where an LV2 host
// keeps the first or the newest-numbered bundle of a URI: a copy installed
// there would run instead of the bundle named. So the world is given a
// private folder that holds the named bundle and nothing else (see
// Lv2WorldPath.cpp for how the framework's search path is replaced).
namespace kr9host
{
// A private folder holding one link, to the bundle; removed with the object.
// It must outlive every instance loaded through it (the plug-in's editor is
// found through its bundle path).
class PrivateLv2Folder
{
public:
    // Refuses (nothing, with a one-line reason in `error`) what is no folder
    // with a manifest.ttl.
    static std::unique_ptr<PrivateLv2Folder> holding (const juce::File& bundle, juce::String& error);
    ~PrivateLv2Folder();

    PrivateLv2Folder (const PrivateLv2Folder&) = delete;
    PrivateLv2Folder& operator= (const PrivateLv2Folder&) = delete;

    const juce::File& folder() const noexcept { return root; }

private:
    explicit PrivateLv2Folder (juce::File rootIn) : root (std::move (rootIn)) {}
    juce::File root;
};

// A format whose world holds the folder's bundle alone, and the URIs of the
// plug-ins that bundle declares; nothing, with a one-line reason in `error`,
// when the world could not be limited to it or the bundle declares none.
struct Lv2World
{
    std::unique_ptr<juce::LV2PluginFormat> format;
    juce::StringArray uris;
};
Lv2World openLv2World (const PrivateLv2Folder& folder, const juce::File& bundle, juce::String& error);

// The version a bundle gives its plug-in (doap:revision, as "1.0.0"), and the
// LV2 minor and micro versions by which lilv picks the newest of two bundles
// of one URI; empty and -1 when a bundle says nothing.
struct Lv2BundleVersion
{
    juce::String revision;
    int minor = -1, micro = -1;
};
Lv2BundleVersion readLv2BundleVersion (const juce::File& bundle);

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
