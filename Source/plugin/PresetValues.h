#pragma once

#include <cstddef>
#include <optional>

// The values a saved processor state (a preset's "Comp" chunk, a .kr9state)
// holds, for a host that sets the parameters one by one instead of handing
// the plug-in its state (kr9, through any format). Read as the state store
// reads them: a value that is not a finite number is left out, as is a
// parameter the document does not name; the plug-in clamps and snaps the rest.
namespace kr9
{
struct PresetValues
{
    std::optional<float> decay, tone, level, bypass;
};

// None when the bytes hold no state of these parameters.
std::optional<PresetValues> presetValuesFromState (const void* data, size_t size);
} // namespace kr9
