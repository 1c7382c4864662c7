#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace kr9claptest
{
namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }

int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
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
    const std::unique_ptr<Window, int (*) (void*)> owned (children, XFree);
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            return { attributes.x, attributes.y, attributes.width, attributes.height };
    }
    return {};
}

juce::Image HostWindow::grab()
{
    auto* d = asDisplay (display);
    XWindowAttributes attributes {};
    if (window == 0 || XGetWindowAttributes (d, window, &attributes) == 0)
        return {};

    // XDestroyImage is a macro, so it is called from a function of our own.
    const auto destroy = [] (XImage* i) { XDestroyImage (i); };
    const std::unique_ptr<XImage, decltype (destroy)> image (
        XGetImage (d, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height, AllPlanes, ZPixmap), destroy);
    if (image == nullptr)
        return {};

    const int red = shiftOf (image->red_mask), green = shiftOf (image->green_mask), blue = shiftOf (image->blue_mask);
    juce::Image result (juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (image.get(), x, y);
            result.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & image->red_mask) >> red),
                                                   (juce::uint8) ((pixel & image->green_mask) >> green),
                                                   (juce::uint8) ((pixel & image->blue_mask) >> blue)));
        }
    return result;
}
} // namespace kr9claptest
