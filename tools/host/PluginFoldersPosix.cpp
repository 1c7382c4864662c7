/*
 * Builds the lists of plug-in folders from the user's home, fixed system paths and the CLAP_PATH
 * and LV2_PATH variables. Order carries meaning, since callers take an earlier folder as the
 * preferred one.
 */
#include "PluginFolders.h"

namespace kr9host::folders
{
namespace
{
juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

// Folders from a search-path variable (':' between them), in order, with a
// leading ~ expanded.
juce::StringArray fromVariable (const juce::String& variable)
{
    // With a home of /home/u, "~/a::/b" gives /home/u/a and /b: the empty part between the two
    // colons is dropped.
    juce::StringArray found;
    for (auto folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable (variable, {}), ":", ""))
        if (folder.isNotEmpty())
            found.add (folder.startsWithChar ('~') ? home().getFullPathName() + folder.substring (1) : folder);
    return found;
}
} // namespace

juce::Array<juce::File> vst3() { return { home().getChildFile (".vst3"), juce::File ("/usr/local/lib/vst3"), juce::File ("/usr/lib/vst3") }; }

// The format's own order for hosts puts /usr/lib before /usr/local/lib.
juce::Array<juce::File> vst3HostOrder() { return { home().getChildFile (".vst3"), juce::File ("/usr/lib/vst3"), juce::File ("/usr/local/lib/vst3") }; }

juce::StringArray clap()
{
    auto found = fromVariable ("CLAP_PATH");
    found.add (home().getChildFile (".clap").getFullPathName());
    found.add ("/usr/lib/clap");
    // The first of two equal entries stays, so a standard folder also named on CLAP_PATH keeps its
    // earlier place.
    found.removeDuplicates (false);
    return found;
}

juce::StringArray lv2()
{
    // A set LV2_PATH replaces the standard folders, where CLAP_PATH adds to them.
    if (juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {}).isNotEmpty())
        return fromVariable ("LV2_PATH");

    return { home().getChildFile (".lv2").getFullPathName(), "/usr/local/lib/lv2", "/usr/lib/lv2" };
}
} // namespace kr9host::folders
