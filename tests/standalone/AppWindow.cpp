/*
 * Finds and drives another program's window over an X connection of its own. waitFor stores the id
 * of the window it finds, and grabbing, clicking, closing and the searches among nested windows
 * all work on that id, so waitFor has to succeed before them. The menu search and the pointer and
 * key calls need only the connection. Requests that can meet a vanished window run under a
 * VanishedWindowsIgnored guard; innermostWindow and placeInWindow set none themselves and count on
 * their caller's.
 */
#include "AppWindow.h"

#include "XWindowInput.h"
#include "XWindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace kr9test
{
namespace
{
// The header keeps the connection as void* and so does not have to include Xlib, whose macros
// clash with other libraries' names.
Display* asDisplay (void* d) { return static_cast<Display*> (d); }

// The app's windows are another program's: one may be unmapped or destroyed
// between two of our requests (the framework replaces a window while it
// starts, and the app closes its own). Xlib's default handler answers the
// BadWindow, BadDrawable or BadMatch (an image of a window no longer viewable)
// that follows by ending this process, so while we look at them those errors
// only make the request fail; any other still goes to the previous handler.
class VanishedWindowsIgnored
{
public:
    explicit VanishedWindowsIgnored (Display* d) : display (d)
    {
        // X errors arrive some time after the request that caused them. This round trip brings in
        // those of earlier requests while the former handler is still in place.
        XSync (display, False);
        previous = XSetErrorHandler (&handle);
    }

    ~VanishedWindowsIgnored()
    {
        // Errors of the guarded requests may still be on their way; without this wait they would
        // reach the restored handler, which by default ends the process.
        XSync (display, False);
        XSetErrorHandler (previous);
    }

    VanishedWindowsIgnored (const VanishedWindowsIgnored&) = delete;
    VanishedWindowsIgnored& operator= (const VanishedWindowsIgnored&) = delete;

private:
    static int handle (Display* d, XErrorEvent* error)
    {
        // Returning is enough: Xlib ignores the value, and the request that failed reports it
        // through its own result, which callers therefore have to check.
        if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch)
            return 0;
        return previous != nullptr ? previous (d, error) : 0;
    }

    // Static, as Xlib calls a plain function with no pointer to the guard. Guards must therefore
    // not be nested: the inner one would save handle as its own previous, and an error passed on
    // would call handle without end.
    static inline XErrorHandler previous = nullptr;
    Display* display;
};

// Goes through the root's direct children only, lowest in the stacking order first, so of two
// viewable windows with the same title the lower one is returned. The title must match exactly; 0
// means none was found.
Window findViewableTopLevel (Display* display, const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return 0;

    // Frees the list on each way out of the loop; a null list, given when there are no children,
    // is left alone.
    const std::unique_ptr<Window, int (*) (void*)> owned (children, XFree);
    for (unsigned int i = 0; i < count; ++i)
    {
        // The framework writes the title as UTF8_STRING, which XFetchName
        // does not return, so the property's bytes are read as they are.
        XTextProperty name {};
        if (XGetWMName (display, children[i], &name) == 0 || name.value == nullptr)
            continue;
        // Compares a copy of nitems bytes, made before the property's memory is freed.
        const bool matches = title == std::string (reinterpret_cast<const char*> (name.value), name.nitems);
        XFree (name.value);

        XWindowAttributes attributes {};
        if (matches && XGetWindowAttributes (display, children[i], &attributes) != 0
            && attributes.map_state == IsViewable)
            return children[i];
    }
    return 0;
}

// A menu is told by override_redirect, the flag that keeps window managers off a window. As these
// are children of the root, their x and y are already screen coordinates.
std::optional<juce::Rectangle<int>> menuShown (Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return std::nullopt;

    const std::unique_ptr<Window, int (*) (void*)> owned (children, XFree);
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        // The size test passes over windows only one pixel wide or high, which show no menu.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.override_redirect
            && attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1)
            return juce::Rectangle<int> (attributes.x, attributes.y, attributes.width, attributes.height);
    }
    return std::nullopt;
}

// The largest viewable child of `window` that can be drawn in, or 0.
Window largestViewableChild (Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    const std::unique_ptr<Window, int (*) (void*)> owned (children, XFree);
    Window largest = 0;
    long largestArea = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        // An InputOnly window has no pixels, so it is skipped however large it is.
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable
            || attributes.c_class != InputOutput)
            continue;
        const long area = (long) attributes.width * attributes.height;
        // Of equal areas the first listed, lower in the stacking order, stays: after a child of
        // 400 x 300, one of 200 x 600 (also 120000) does not replace it.
        if (area > largestArea)
        {
            largest = children[i];
            largestArea = area;
        }
    }
    return largest;
}
} // namespace

// Connects to the display named by DISPLAY. On failure the pointer stays null, which hasDisplay
// reports; the other methods use it unchecked.
AppWindow::AppWindow() : display (XOpenDisplay (nullptr)) {}

AppWindow::~AppWindow()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

// Each look overwrites the stored window, so a wait that fails leaves it 0 even if an earlier one
// had succeeded. The deadline is tested before the look: with a timeout of 0 no look is made.
bool AppWindow::waitFor (const std::string& title, int timeoutMilliseconds)
{
    const VanishedWindowsIgnored guard (asDisplay (display));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        window = findViewableTopLevel (asDisplay (display), title);
        if (window != 0)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return false;
}

juce::Image AppWindow::grab()
{
    const VanishedWindowsIgnored guard (asDisplay (display));
    return readWindowPixels (display, window);
}

// Goes down one level at a time until a window has no viewable child. If the window holds A, and A
// holds B of 700 x 500 and C of 50 x 50, the result is B, provided B has no viewable child. 0
// means the window itself has none.
unsigned long AppWindow::innermostWindow()
{
    auto* d = asDisplay (display);
    Window innermost = 0;
    for (auto child = largestViewableChild (d, window); child != 0; child = largestViewableChild (d, child))
        innermost = child;
    return innermost;
}

void AppWindow::exposeInnermostChild()
{
    auto* d = asDisplay (display);
    const VanishedWindowsIgnored guard (d);
    // Width and height 0 reach to the window's far edges, and True asks for Expose events. The
    // XSync below waits for the server, not for the other program's redrawing.
    if (const auto innermost = innermostWindow(); innermost != 0)
        XClearArea (d, innermost, 0, 0, 0, 0, True);
    XSync (d, False);
}

// The attributes give a position relative to the child's direct parent, so only the size is taken
// from them; the child's origin is translated instead. Without borders, a child at (10, 20) in a
// holder at (0, 30) gives (10, 50).
std::optional<juce::Rectangle<int>> AppWindow::placeInWindow (unsigned long child)
{
    auto* d = asDisplay (display);
    XWindowAttributes attributes {};
    int x = 0, y = 0;
    Window unused = 0;
    if (child == 0 || XGetWindowAttributes (d, child, &attributes) == 0
        || ! XTranslateCoordinates (d, child, window, 0, 0, &x, &y, &unused))
        return std::nullopt;
    return juce::Rectangle<int> (x, y, attributes.width, attributes.height);
}

std::optional<juce::Rectangle<int>> AppWindow::innermostChild()
{
    const VanishedWindowsIgnored guard (asDisplay (display));
    return placeInWindow (innermostWindow());
}

std::optional<juce::Rectangle<int>> AppWindow::innermostChildsHolder()
{
    auto* d = asDisplay (display);
    const VanishedWindowsIgnored guard (d);
    const Window innermost = innermostWindow();
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Asked only for the parent; the list of children comes with it and must be freed. When the
    // innermost window is a direct child, the parent is the app's window itself and the result
    // starts at (0, 0).
    if (innermost == 0 || XQueryTree (d, innermost, &root, &parent, &children, &count) == 0)
        return std::nullopt;
    if (children != nullptr)
        XFree (children);
    return placeInWindow (parent);
}

void AppWindow::click (juce::Point<int> where)
{
    // X numbers the left button 1 and the right one 3.
    clickWith (1, where);
}

void AppWindow::rightClick (juce::Point<int> where)
{
    clickWith (3, where);
}

void AppWindow::clickWith (unsigned int button, juce::Point<int> where)
{
    const VanishedWindowsIgnored guard (asDisplay (display));
    clickInWindow (display, window, where, button);
}

void AppWindow::pressKey (const char* keyName)
{
    auto* d = asDisplay (display);
    // XTEST takes key codes, so the name goes through its keysym to the code in the server's
    // keyboard map. The name must have a key there, and no modifier is pressed with it.
    const auto key = XKeysymToKeycode (d, XStringToKeysym (keyName));
    XTestFakeKeyEvent (d, key, True, CurrentTime);
    XTestFakeKeyEvent (d, key, False, CurrentTime);
    XFlush (d);
}

bool AppWindow::waitForMenu (bool shown, int timeoutMilliseconds)
{
    const VanishedWindowsIgnored guard (asDisplay (display));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    // The look comes before the deadline test, so unlike waitFor this checks at least once, even
    // with a timeout of 0.
    while (menuShown (asDisplay (display)).has_value() != shown)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

std::optional<juce::Rectangle<int>> AppWindow::shownMenu()
{
    const VanishedWindowsIgnored guard (asDisplay (display));
    return menuShown (asDisplay (display));
}

void AppWindow::requestClose()
{
    auto* d = asDisplay (display);
    const VanishedWindowsIgnored guard (d);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. Nothing here waits for the program to act on it.
    XSendEvent (d, window, False, NoEventMask, &event);
    XFlush (d);
}

void AppWindow::movePointerAway()
{
    auto* d = asDisplay (display);
    // Naming the root as destination makes (0, 0) a position on the screen; with None there it
    // would be an offset from where the pointer is.
    XWarpPointer (d, None, DefaultRootWindow (d), 0, 0, 0, 0, 0, 0);
    XFlush (d);
}
} // namespace kr9test
