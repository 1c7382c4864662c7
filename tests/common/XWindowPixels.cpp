/*
 * Fetches a window's contents from the X server as one image and converts it pixel by pixel to
 * RGB, using the image's own colour masks.
 */
#include "XWindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace kr9test
{
namespace
{
// Counts the zero bits below a colour mask, so 0xff0000 gives 16. A zero mask gives 0; without
// that test the loop would never end.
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

juce::Image readWindowPixels (void* displayHandle, unsigned long window)
{
    auto* d = static_cast<Display*> (displayHandle);
    XWindowAttributes attributes {};
    // The order matters: a null display must be caught before Xlib uses it. XGetWindowAttributes
    // returns 0 on failure.
    if (d == nullptr || window == 0 || XGetWindowAttributes (d, window, &attributes) == 0)
        return {};

    // XDestroyImage is a macro, so it is called from a function of our own.
    const auto destroy = [] (XImage* i) { XDestroyImage (i); };
    const std::unique_ptr<XImage, decltype (destroy)> image (
        XGetImage (d, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height, AllPlanes, ZPixmap),
        destroy);
    if (image == nullptr)
        return {};

    const int redShift = shiftOf (image->red_mask), greenShift = shiftOf (image->green_mask), blueShift = shiftOf (image->blue_mask);
    juce::Image result (juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (image.get(), x, y);
            // The mask isolates a channel and the shift brings it down to the low bits: with mask
            // 0xff00, pixel 0x336699 yields green 0x66.
            result.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & image->red_mask) >> redShift),
                                                   (juce::uint8) ((pixel & image->green_mask) >> greenShift),
                                                   (juce::uint8) ((pixel & image->blue_mask) >> blueShift)));
        }
    return result;
}
} // namespace kr9test
