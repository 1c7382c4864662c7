#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace kr9test
{
// A new directory in the temporary folder that no other process can be handed:
// ctest runs test processes side by side, and a name merely found free can be
// taken by another before it is created. Invalid when it cannot be made.
inline juce::File makeUniqueDirectory (const std::string& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-XXXXXX")
                       .getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (pattern);
}
} // namespace kr9test
