/*
 * Walks the window tree depth first from the host's top-level window, over a connection opened and
 * closed within each call, and stops at the first viewable window two or more levels down.
 */
#include "XWindowProbe.h"

#include <X11/Xlib.h>

#include <memory>

namespace kr9test
{
namespace
{
WindowSize findViewable (Display* display, Window window, int depth)
{
    if (depth >= 2)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
            return { attributes.width, attributes.height };
    }

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
        return {};

    // Xlib allocates the child list, so the owner frees it on the early return inside the loop
    // too; unique_ptr skips XFree when the list is null.
    const std::unique_ptr<Window, int (*) (void*)> owned (children, XFree);
    for (unsigned int i = 0; i < numChildren; ++i)
    {
        const auto size = findViewable (display, children[i], depth + 1);
        if (size.width > 0)
            return size;
    }
    return {};
}
} // namespace

WindowSize embeddedViewSize (unsigned long topLevelWindow)
{
    const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);
    if (display == nullptr)
        return {};
    return findViewable (display.get(), (Window) topLevelWindow, 0);
}
} // namespace kr9test
