#pragma once

#include <juce_core/juce_core.h>

// Where hosts look for installed plug-ins, as each platform has it: one
// implementation per platform, chosen by the build.
namespace kr9host::folders
{
// The VST3 folders in kr9's search order, and in the order hosts take a
// copy from (the first found loads).
juce::Array<juce::File> vst3();
juce::Array<juce::File> vst3HostOrder();

// The CLAP folders: those on CLAP_PATH first, then the standard ones.
juce::StringArray clap();

// The LV2 folders: LV2_PATH's when it is set, else the standard ones; only
// where LV2 plug-ins are hosted (KR9_HOST_LV2).
juce::StringArray lv2();
} // namespace kr9host::folders
