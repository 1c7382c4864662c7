#pragma once

#include <juce_graphics/juce_graphics.h>

// The pixels an X window shows, read back from the server as RGB; an invalid
// image when the window is gone or cannot be read. `display` is an Xlib
// Display*, `window` an X window id.
namespace kr9test
{
juce::Image readWindowPixels (void* display, unsigned long window);
}
