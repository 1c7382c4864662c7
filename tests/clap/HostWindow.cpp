/*
 * Opens a top-level X window on a display connection of its own, looks for a mapped child inside
 * it, and passes clicks and pixel reads to the shared X helpers. Both members stay zero when no
 * display can be opened; the other methods use the connection without checking it, so isOpen() has
 * to be true first.
 */
#include "HostWindow.h"

#include "XWindowInput.h"
#include "XWindowPixels.h"

#include <X11/Xlib.h>

#include <memory>

namespace kr9claptest
{
namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

HostWindow::HostWindow (int width, int height)
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;
    display = d;
    window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, (unsigned int) width, (unsigned int) height, 0, 0, 0);
    XStoreName (d, window, "KR-9 Reverb (CLAP)");
    XMapWindow (d, window);
    // Waits until the server has handled the requests, so the window exists before its id is used
    // on another connection.
    XSync (d, False);
}

HostWindow::~HostWindow()
{
    if (display == nullptr)
        return;
    if (window != 0)
        XDestroyWindow (asDisplay (display), window);
    XCloseDisplay (asDisplay (display));
}

juce::Rectangle<int> HostWindow::viewableChild()
{
    auto* d = asDisplay (display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XSync (d, False);
    if (XQueryTree (d, window, &root, &parent, &children, &count) == 0)
        return {};
    // The caller owns the list from XQueryTree; a null list, for no children, is not freed.
    const std::unique_ptr<Window, int (*) (void*)> owned (children, XFree);
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            return { attributes.x, attributes.y, attributes.width, attributes.height };
    }
    return {};
}

void HostWindow::click (juce::Point<int> where)
{
    kr9test::clickInWindow (display, window, where);
}

juce::Image HostWindow::grab()
{
    return kr9test::readWindowPixels (display, window);
}
} // namespace kr9claptest
