#pragma once

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

namespace kr9
{
// The processor's state for a factory preset (the state store's "PARAMS"
// document with the preset's values, Bypass off): what every format's own
// state path restores, so a preset loads as a saved state does.
juce::MemoryBlock factoryPresetState (const FactoryPreset& preset);
} // namespace kr9
