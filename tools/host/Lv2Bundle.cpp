#include "Lv2Bundle.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kr9host
{
namespace
{
bool declares (const juce::File& bundle, const juce::String& uri)
{
    return bundle.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" + uri + ">");
}

bool sameBundle (const juce::File& a, const juce::File& b)
{
    return a.getLinkedTarget() == b.getLinkedTarget();
}

// The bundle the framework loaded `uri` from when it searched the standard
// locations, in its own order.
juce::File standardBundleOf (juce::LV2PluginFormat& format, const juce::String& uri)
{
    const auto locations = format.getDefaultLocationsToSearch();

    for (int i = 0; i < locations.getNumPaths(); ++i)
        for (const auto& entry : juce::RangedDirectoryIterator (locations[i], false, "*", juce::File::findDirectories))
            if (declares (entry.getFile(), uri))
                return entry.getFile();

    return {};
}
} // namespace

juce::String findLv2PluginUri (juce::LV2PluginFormat& format, const juce::File& bundle, juce::String& error)
{
    const auto path = bundle.getFullPathName();

    if (! bundle.isDirectory())
    {
        error = "not an LV2 bundle (not a folder): " + path;
        return {};
    }

    if (! bundle.getChildFile ("manifest.ttl").existsAsFile())
    {
        error = "not an LV2 bundle (no manifest.ttl): " + path;
        return {};
    }

    const ScopedLv2Diagnostics quiet;
    const auto alreadyKnown = format.searchPathsForPlugins ({}, false, false);
    const auto all = format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);

    for (const auto& uri : all)
    {
        if (! declares (bundle, uri))
            continue;

        if (alreadyKnown.contains (uri))
        {
            const auto loaded = standardBundleOf (format, uri);

            if (loaded != juce::File() && ! sameBundle (loaded, bundle))
            {
                error = path + " has the LV2 URI of " + loaded.getFullPathName() + ", which hosts load instead; remove one of them";
                return {};
            }
        }

        return uri;
    }

    error = "no LV2 plug-in could be read from " + path;
    return {};
}

ScopedLv2Diagnostics::ScopedLv2Diagnostics()
{
    std::fflush (stderr);
    savedStderr = ::dup (STDERR_FILENO);
    const int devNull = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);

    if (savedStderr >= 0 && devNull >= 0)
        ::dup2 (devNull, STDERR_FILENO);

    if (devNull >= 0)
        ::close (devNull);
}

ScopedLv2Diagnostics::~ScopedLv2Diagnostics()
{
    if (savedStderr < 0)
        return;

    std::fflush (stderr);
    ::dup2 (savedStderr, STDERR_FILENO);
    ::close (savedStderr);
}
} // namespace kr9host
