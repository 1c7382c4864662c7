#pragma once

// The framework's standalone window and plug-in holder, with what they expect
// to be declared before them.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#if JUCE_MAJOR_VERSION >= 8
 #include <juce_audio_plugin_client/detail/juce_CreatePluginFilter.h>
#else
 #include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#endif
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
