#pragma once

#include "DesktopScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The desktop's scale beyond the one the framework found itself on its
// primary display (1 when there is nothing to add): what the app sets
// globally, and where a host gives an editor no scale, what the editor is
// drawn at.
inline double desktopScaleBeyondFramework()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return desktopScaleBeyond (display != nullptr ? display->scale : 1.0).value_or (1.0);
}
