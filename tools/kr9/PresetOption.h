#pragma once

#include "CommandLine.h"

namespace kr9cli
{
// The settings with `--preset` applied under them: a factory preset by its
// name or key (any letter case), else a .vstpreset file; the knob options
// given beside it win. Throws UsageError for a name that is neither (with the
// factory presets' names), Failure for a file that cannot be read or holds no
// settings of the pedal. Settings without a preset come back as they are.
PedalSettings withPreset (const PedalSettings& settings);

// "Tight Slap    Decay 0.000, Tone 0.800, Level 0.600" for each factory preset.
juce::String factoryPresetsText();
} // namespace kr9cli
