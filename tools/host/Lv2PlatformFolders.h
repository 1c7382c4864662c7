#pragma once

#include <juce_core/juce_core.h>

// A folder of its own for each LV2 load, made the way each platform makes a
// name no other process can be handed at the same time (loads run side by
// side): one implementation per platform, chosen by the build, beside that
// platform's ScopedLv2Diagnostics (Lv2Bundle.h).
namespace kr9host
{
// A new, empty folder in `parent` whose name starts with `prefix`; false
// when none could be made.
bool makePrivateFolder (const juce::File& parent, const juce::String& prefix, juce::File& made);
} // namespace kr9host
