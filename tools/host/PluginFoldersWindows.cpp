/*
 * Builds the VST3 and CLAP folder lists from the machine's and the user's common folders, which
 * are read from environment variables at each call. Order matters, as callers prefer earlier
 * folders.
 */
#include "PluginFolders.h"

namespace kr9host::folders
{
namespace
{
juce::File fromEnvironment (const juce::String& variable)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
    // An unset variable gives an empty File, not a path made from empty text.
    return value.isNotEmpty() ? juce::File (value) : juce::File();
}

// C:\Program Files\Common Files, for a 64-bit program.
juce::File commonFiles() { return fromEnvironment ("CommonProgramFiles"); }

// The user's own, %LOCALAPPDATA%\Programs\Common.
juce::File userCommonFiles() { return fromEnvironment ("LOCALAPPDATA").getChildFile ("Programs").getChildFile ("Common"); }

// Folders from a search-path variable (';' between them, as in Path), in order.
juce::StringArray fromVariable (const juce::String& variable)
{
    juce::StringArray found;
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable (variable, {}), ";", ""))
        if (folder.isNotEmpty())
            found.add (folder);
    return found;
}
} // namespace

juce::Array<juce::File> vst3() { return { commonFiles().getChildFile ("VST3"), userCommonFiles().getChildFile ("VST3") }; }

// Search order and host order are the same here, so the first copy found is also the one marked as
// loaded by hosts.
juce::Array<juce::File> vst3HostOrder() { return vst3(); }

juce::StringArray clap()
{
    auto found = fromVariable ("CLAP_PATH");
    found.add (commonFiles().getChildFile ("CLAP").getFullPathName());
    found.add (userCommonFiles().getChildFile ("CLAP").getFullPathName());
    // Compared without regard to case, as Windows compares paths; the first spelling stays, so a
    // folder from CLAP_PATH keeps its place ahead of the standard ones.
    found.removeDuplicates (true);
    return found;
}
} // namespace kr9host::folders
