#pragma once

#include <cctype>
#include <string_view>

// The factory presets, as FactoryPresets.txt lists them (the build writes the
// rows from it). Plain C++, for the plug-in's formats, the app and kr9 alike.
namespace kr9
{
struct FactoryPreset
{
    const char* key;  // for good: CLAP hosts store it, the LV2 presets' URIs end in it
    const char* name; // what players see
    float decay, tone, level; // natural values; Bypass is off
};

inline constexpr FactoryPreset factoryPresets[] {
#include "FactoryPresetTable.inc"
};

// The preset with this key or name, in any letter case; null when none has.
inline const FactoryPreset* findFactoryPreset (std::string_view keyOrName) noexcept
{
    const auto sameText = [] (std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower ((unsigned char) a[i]) != std::tolower ((unsigned char) b[i]))
                return false;
        return true;
    };

    for (const auto& preset : factoryPresets)
        if (sameText (keyOrName, preset.key) || sameText (keyOrName, preset.name))
            return &preset;
    return nullptr;
}
} // namespace kr9
