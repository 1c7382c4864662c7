#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace kr9test
{
// A new directory in the temporary folder that no other process can be handed:
// ctest runs test processes side by side, and a name merely found free can be
// taken by another before it is created. Making a directory fails where one
// already is, so a name that is made is this process's alone. Invalid when
// none can be made.
inline juce::File makeUniqueDirectory (const std::string& prefix)
{
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = temporary.getChildFile (prefix + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).toStdString());
        std::error_code error;

        if (std::filesystem::create_directory (std::filesystem::u8path (candidate.getFullPathName().toStdString()), error))
            return candidate;
    }

    return {};
}
} // namespace kr9test
