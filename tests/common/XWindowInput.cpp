/*
 * Turns a point inside a window into screen coordinates and sends a faked move, press and release
 * there through XTest.
 */
#include "XWindowInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kr9test
{
void clickInWindow (void* displayHandle, unsigned long window, juce::Point<int> where, unsigned int button)
{
    auto* d = static_cast<Display*> (displayHandle);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (d, window, DefaultRootWindow (d), where.x, where.y, &x, &y, &child);
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent (d, button, True, CurrentTime);
    XTestFakeButtonEvent (d, button, False, CurrentTime);
    // Xlib buffers requests, so without the flush the click could stay unsent.
    XFlush (d);
}
} // namespace kr9test
