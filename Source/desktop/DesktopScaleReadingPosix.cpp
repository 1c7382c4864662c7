// The desktop's scale sources on X11 desktops: GDK_SCALE from the
// environment, XSETTINGS and the Xft.dpi resource from the display.
#include "DesktopScale.h"

#include "DesktopScaleSources.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace
{
// Accepts the text only when strtol consumes it to the end: "2" gives 2, while "1.5" stops at the
// point and gives nothing.
std::optional<int> wholeNumber (const char* text)
{
    // Empty text needs its own test, since strtol would return 0 with `end` on the terminator and
    // pass the check below.
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol (text, &end, 10);
    // The upper bound also rejects strtol's overflow result and keeps the cast to int lossless.
    if (*end != '\0' || value < 0 || value > 1000)
        return std::nullopt;
    return (int) value;
}

// Xlib's entry points as pointers, typed from its headers through decltype, so that nothing here
// links against the library.
struct XCalls
{
    decltype (&XOpenDisplay) openDisplay = nullptr;
    decltype (&XCloseDisplay) closeDisplay = nullptr;
    decltype (&XInternAtom) internAtom = nullptr;
    decltype (&XGetSelectionOwner) getSelectionOwner = nullptr;
    decltype (&XGetWindowProperty) getWindowProperty = nullptr;
    decltype (&XFree) free = nullptr;
    decltype (&XResourceManagerString) resourceManagerString = nullptr;
    decltype (&XDefaultScreen) defaultScreen = nullptr;
    decltype (&XSetErrorHandler) setErrorHandler = nullptr;
    decltype (&XSync) sync = nullptr;

    bool complete() const
    {
        return openDisplay && closeDisplay && internAtom && getSelectionOwner && getWindowProperty && free
            && resourceManagerString && defaultScreen && setErrorHandler && sync;
    }
};

// A symbol that dlsym can't find leaves a null pointer, which complete() then reports.
template <typename Function>
void lookUp (void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function> (dlsym (library, name));
}

XCalls xCalls()
{
    XCalls calls;
    void* library = dlopen ("libX11.so.6", RTLD_LAZY);
    // The pointers are all still null here, so the caller sees an incomplete set and skips the
    // display.
    if (library == nullptr)
        return calls;
    lookUp (library, calls.openDisplay, "XOpenDisplay");
    lookUp (library, calls.closeDisplay, "XCloseDisplay");
    lookUp (library, calls.internAtom, "XInternAtom");
    lookUp (library, calls.getSelectionOwner, "XGetSelectionOwner");
    lookUp (library, calls.getWindowProperty, "XGetWindowProperty");
    lookUp (library, calls.free, "XFree");
    lookUp (library, calls.resourceManagerString, "XResourceManagerString");
    lookUp (library, calls.defaultScreen, "XDefaultScreen");
    lookUp (library, calls.setErrorHandler, "XSetErrorHandler");
    lookUp (library, calls.sync, "XSync");
    // The library stays loaded: the framework uses it for the app's life.
    return calls;
}

// The settings manager's window may go between finding it and reading it;
// Xlib's default answer to that error is to end the process.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

// Finds the settings manager through the selection it owns, then parses the property on its
// window. The caller must have ignoreXError installed, because that window can vanish between the
// two requests.
std::optional<int> xsettingsDpi (const XCalls& x, Display* display)
{
    // The selection is named per screen: screen 0 gives "_XSETTINGS_S0".
    const auto selection = "_XSETTINGS_S" + std::to_string (x.defaultScreen (display));
    const Window manager = x.getSelectionOwner (display, x.internAtom (display, selection.c_str(), False));
    if (manager == None)
        return std::nullopt;

    const Atom settingsAtom = x.internAtom (display, "_XSETTINGS_SETTINGS", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so 65536 reads at most 256 KiB.
    if (x.getWindowProperty (display, manager, settingsAtom, 0, 65536, False, settingsAtom,
                             &type, &format, &items, &remaining, &data) != Success || data == nullptr)
        return std::nullopt;

    std::optional<int> dpi;
    // Only with format 8 is `items` a count of bytes, which is what the parser takes as its size.
    if (format == 8)
        dpi = xsettingsInteger (data, items, "Xft/DPI");
    // Xlib allocated the buffer, so XFree releases it, and only after parsing, which reads from it
    // directly.
    x.free (data);
    return dpi;
}
} // namespace

DesktopScaleSources readDesktopScaleSources()
{
    DesktopScaleSources sources;
    sources.gdkScale = wholeNumber (std::getenv ("GDK_SCALE"));

    // From here on each early return still carries the GDK_SCALE value read above.
    const auto x = xCalls();
    if (! x.complete())
        return sources;
    Display* display = x.openDisplay (nullptr);
    if (display == nullptr)
        return sources;

    // The handler is shared by the whole process, so it is replaced only for these reads and then
    // put back.
    const auto previousHandler = x.setErrorHandler (ignoreXError);
    sources.xsettingsDpiTimes1024 = xsettingsDpi (x, display);
    if (const char* resources = x.resourceManagerString (display))
        sources.resourceDpi = xftDpiResource (resources);
    // Waits until the server has answered everything, so that late errors reach ignoreXError and
    // not the restored handler.
    x.sync (display, False);
    x.setErrorHandler (previousHandler);
    x.closeDisplay (display);
    return sources;
}

