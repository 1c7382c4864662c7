#pragma once

#include <juce_graphics/juce_graphics.h>

// A mouse click as the X server delivers a user's (XTest), at a point of a
// window. `display` is an Xlib Display*, `window` an X window id; button 1 is
// the left, 3 the right.
namespace kr9test
{
void clickInWindow (void* display, unsigned long window, juce::Point<int> where, unsigned int button = 1);
}
