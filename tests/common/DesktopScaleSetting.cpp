/*
 * Overrides both places a scale is read from and restores them through the same two setters, so
 * the old values must be read before the new ones are written. An empty optional means unset
 * throughout: a value that was absent is removed again. Without an X display, the resource half
 * does nothing.
 */
#include "DesktopScaleSetting.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace kr9test
{
namespace
{
std::optional<std::string> resources()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;
    std::optional<std::string> text;
    // Xlib reads this text when the connection opens and frees it on closing, hence the fresh
    // connection and the copy.
    if (const char* held = XResourceManagerString (display))
        text = held;
    XCloseDisplay (display);
    return text;
}

void setResources (const std::optional<std::string>& text)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    const auto root = DefaultRootWindow (display);
    if (text.has_value())
        XChangeProperty (display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (text->c_str()), (int) text->size());
    else
        XDeleteProperty (display, root, XA_RESOURCE_MANAGER);
    XSync (display, False);
    XCloseDisplay (display);
}

void setGdkScale (const std::optional<std::string>& value)
{
    if (value.has_value())
        setenv ("GDK_SCALE", value->c_str(), 1);
    else
        unsetenv ("GDK_SCALE");
}
} // namespace

DesktopScaleSetting::DesktopScaleSetting (std::optional<std::string> gdkScale, std::optional<std::string> xftDpi)
    : previousResources (resources())
{
    if (const char* held = std::getenv ("GDK_SCALE"))
        previousGdkScale = held;
    setGdkScale (gdkScale);
    // Replaces the whole property, so other resources are gone until the destructor runs.
    setResources (xftDpi.has_value() ? std::optional<std::string> ("Xft.dpi:\t" + *xftDpi + "\n") : std::nullopt);
}

DesktopScaleSetting::~DesktopScaleSetting()
{
    setGdkScale (previousGdkScale);
    setResources (previousResources);
}
} // namespace kr9test
