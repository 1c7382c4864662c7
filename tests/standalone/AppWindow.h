#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace kr9test
{
// Another program's top-level window, seen from the test's own connection to
// the X server: found by its title, read back pixel by pixel, and closed the
// way a window manager closes it.
class AppWindow
{
public:
    AppWindow();
    ~AppWindow();

    AppWindow (const AppWindow&) = delete;
    AppWindow& operator= (const AppWindow&) = delete;

    bool hasDisplay() const { return display != nullptr; }

    // Waits for a viewable top-level window with this title.
    bool waitFor (const std::string& title, int timeoutMilliseconds);

    // The window's current contents, opaque RGB.
    juce::Image grab();

    // A left click at a point of the window, through the XTEST extension, as
    // if from the mouse.
    void click (juce::Point<int> where);

    // What a window manager's close button sends: WM_DELETE_WINDOW.
    void requestClose();

    // Moves the pointer to the screen's corner, away from any control, so
    // nothing is drawn hovered.
    void movePointerAway();

private:
    void* display = nullptr;
    unsigned long window = 0;
};
} // namespace kr9test
