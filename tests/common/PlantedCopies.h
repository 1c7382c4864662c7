#pragma once

#include <juce_core/juce_core.h>

// A copy of a built bundle planted where hosts look, as a copy installed
// earlier would be: it claims version 0.9.0 (which an LV2 host reads as minor
// version 9, newer than the build's 0) and its binaries cannot be loaded, so
// a host that takes it instead of the bundle it was given fails.
namespace kr9test
{
inline juce::String plantedVersion() { return "0.9.0"; }

// Copies `bundle` into `folder` under its own name and returns the copy, or
// an invalid file when it cannot be made.
inline juce::File plantOlderLookingCopy (const juce::File& bundle, const juce::File& folder)
{
    const auto copy = folder.getChildFile (bundle.getFileName());

    if (! folder.createDirectory() || ! bundle.copyDirectoryTo (copy))
        return {};

    for (const auto& entry : juce::RangedDirectoryIterator (copy, true, "*.so"))
        entry.getFile().replaceWithText ("not a shared library: a planted copy\n");

    for (const auto& entry : juce::RangedDirectoryIterator (copy, false, "*.ttl"))
    {
        auto text = entry.getFile().loadFileAsString();
        const auto revision = text.fromFirstOccurrenceOf ("doap:revision \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        text = text.replace ("doap:revision \"" + revision + "\"", "doap:revision \"" + plantedVersion() + "\"");
        const auto minor = text.fromFirstOccurrenceOf ("lv2:minorVersion ", false, false).upToFirstOccurrenceOf (" ", false, false);
        text = text.replace ("lv2:minorVersion " + minor + " ", "lv2:minorVersion 9 ");
        entry.getFile().replaceWithText (text);
    }

    return copy;
}
} // namespace kr9test
