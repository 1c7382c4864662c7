#pragma once

#include <juce_core/juce_core.h>

namespace kr9test
{
// An empty folder in `parent` whose name has spaces and letters beyond ASCII
// (Latin and Japanese), as a player's user name or a localised folder gives
// a plug-in's path; invalid when it cannot be made. The same name each call:
// one test per `parent`.
inline juce::File freshNonAsciiFolder (const juce::File& parent)
{
    const auto folder = parent.getChildFile (juce::String (juce::CharPointer_UTF8 ("Plug-ins f\xc3\xbcr \xe6\x97\xa5\xe6\x9c\xac")));
    if (! folder.deleteRecursively() || ! folder.createDirectory())
        return {};
    return folder;
}
} // namespace kr9test
