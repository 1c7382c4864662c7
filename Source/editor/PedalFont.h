#pragma once

#include <juce_graphics/juce_graphics.h>

// The lettering's fonts: the framework's default sans-serif at a height, bold
// or plain. JUCE 8 builds fonts from FontOptions and deprecates the height and
// style constructor, which is all JUCE 7 has.
inline juce::Font pedalFont (float height, int styleFlags)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags));
#else
    return juce::Font (height, styleFlags);
#endif
}
