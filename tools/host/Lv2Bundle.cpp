/*
 * Opens one LV2 bundle so that the framework sees that bundle alone, and reads version numbers
 * from its Turtle files by plain text search. A caller first gets a folder from
 * PrivateLv2Folder::holding, then passes it to openLv2World, which scans it with a fresh format
 * and keeps the URIs the bundle's manifest declares. Failures come back as an empty result with a
 * reason in `error`. The version reader needs neither the folder nor a world.
 */
#include "Lv2Bundle.h"

#include "Lv2PlatformFolders.h"
#include "Lv2WorldPath.h"

#include <string>

namespace kr9host
{
namespace
{
// The angle brackets make the match whole: <urn:a> is not found in a manifest that holds only
// <urn:a:mono>.
bool declares (const juce::File& bundle, const juce::String& uri)
{
    return bundle.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" + uri + ">");
}

// The text after `property` in the bundle's Turtle files, from the first file
// that has it.
juce::String textAfter (const juce::File& bundle, const juce::String& property)
{
    for (const auto& entry : juce::RangedDirectoryIterator (bundle, false, "*.ttl", juce::File::findFiles))
    {
        const auto text = entry.getFile().loadFileAsString();
        const int at = text.indexOf (property);

        if (at >= 0)
            return text.substring (at + property.length()).trimStart();
    }

    return {};
}

// The value must start with a digit: "2 ;" gives 2, while an absent property gives -1, which stays
// distinct from a stated 0.
int integerAfter (const juce::File& bundle, const juce::String& property)
{
    const auto text = textAfter (bundle, property);
    return text.isNotEmpty() && juce::CharacterFunctions::isDigit (text[0]) ? text.getIntValue() : -1;
}
} // namespace

std::unique_ptr<PrivateLv2Folder> PrivateLv2Folder::holding (const juce::File& bundle, juce::String& error)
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

    // A name no other process can be handed, since loads run side by side.
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::File root;
    const bool made = makePrivateFolder (temp, "kr9-lv2-", root);

    // The link keeps the bundle's own file name. If linking fails, the folder already made is
    // removed here, since no object owns it yet.
    if (! made || ! bundle.createSymbolicLink (root.getChildFile (bundle.getFileName()), false))
    {
        if (made)
            root.deleteRecursively (false);
        error = "cannot make a private LV2 folder for " + path + " in " + temp.getFullPathName();
        return {};
    }

    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<PrivateLv2Folder> (new PrivateLv2Folder (root));
}

PrivateLv2Folder::~PrivateLv2Folder()
{
    // The link only; never what it points to.
    root.deleteRecursively (false);
}

Lv2World openLv2World (const PrivateLv2Folder& folder, const juce::File& bundle, juce::String& error)
{
    const auto path = bundle.getFullPathName();
    const ScopedLv2Diagnostics quiet;
    const ScopedLv2SearchPath only (folder.folder().getFullPathName());

    Lv2World world;
    world.format = std::make_unique<juce::LV2PluginFormat>();
    // Read before the search, because the final count alone cannot tell when the first replacement
    // came: 0 here is refused even if the count reaches 2 later.
    const bool limitedFromTheStart = only.replacements() > 0;
    const auto found = world.format->searchPathsForPlugins (juce::FileSearchPath (folder.folder().getFullPathName()), false, false);

    // Without the replacement the world would hold the standard locations'
    // bundles too, and one of them might run instead.
    if (! limitedFromTheStart || only.replacements() < 2)
    {
        // Dropping the format is what signals failure: loadLv2 tests it for null.
        world = {};
        error = "the framework's LV2 hosting could not be limited to " + path;
        return world;
    }

    for (const auto& uri : found)
        if (declares (bundle, uri))
            world.uris.add (uri);

    if (world.uris.isEmpty())
    {
        world = {};
        error = "no LV2 plug-in could be read from " + path;
    }

    return world;
}

Lv2BundleVersion readLv2BundleVersion (const juce::File& bundle)
{
    Lv2BundleVersion version;
    const auto revision = textAfter (bundle, "doap:revision");

    if (revision.startsWithChar ('"'))
        version.revision = revision.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);

    version.minor = integerAfter (bundle, "lv2:minorVersion");
    version.micro = integerAfter (bundle, "lv2:microVersion");
    return version;
}
} // namespace kr9host
