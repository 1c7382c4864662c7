#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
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

    // Where in the window the innermost window nested in it sits, following
    // the largest viewable child at each level: the view of another program
    // that a host embeds. Nothing when no child is viewable.
    std::optional<juce::Rectangle<int>> innermostChild();

    // Where the window that holds that innermost one sits in the window:
    // the area a host gives the view it embeds.
    std::optional<juce::Rectangle<int>> innermostChildsHolder();

    // Has the server tell that innermost window that all of it must be drawn
    // again, as when a window that covered it goes away.
    void exposeInnermostChild();

    // A left click at a point of the window, through the XTEST extension, as
    // if from the mouse.
    void click (juce::Point<int> where);

    // The same with the right button, which opens context menus.
    void rightClick (juce::Point<int> where);

    // A key pressed and released, named as X names it ("Down", "Return"):
    // it goes to the window under the pointer, as no window manager is there
    // to give the focus elsewhere.
    void pressKey (const char* keyName);

    // Waits until a pop-up menu is shown (or, with false, until none is):
    // a viewable top-level window that the window manager would not frame.
    bool waitForMenu (bool shown, int timeoutMilliseconds);

    // Where the pop-up menu shown now is on the screen, if one is.
    std::optional<juce::Rectangle<int>> shownMenu();

    // What a window manager's close button sends: WM_DELETE_WINDOW.
    void requestClose();

    // Moves the pointer to the screen's corner, away from any control, so
    // nothing is drawn hovered.
    void movePointerAway();

private:
    unsigned long innermostWindow();
    std::optional<juce::Rectangle<int>> placeInWindow (unsigned long child);
    void clickWith (unsigned int button, juce::Point<int> where);

    void* display = nullptr;
    unsigned long window = 0;
};
} // namespace kr9test
