#pragma once

#include <juce_graphics/juce_graphics.h>

// The top-level X window a CLAP host embeds a plug-in's editor in, on its own
// connection to the X server, and what the server shows in it.
namespace kr9claptest
{
class HostWindow
{
public:
    HostWindow (int width, int height);
    ~HostWindow();
    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    bool isOpen() const noexcept { return window != 0; }
    unsigned long id() const noexcept { return window; }

    // The size of the first viewable child window (the plug-in's view), or
    // 0 by 0 when none is mapped.
    juce::Rectangle<int> viewableChild();

    // The window's current contents, child windows included, opaque RGB.
    juce::Image grab();

    // A left click at a point of the window, as the X server delivers a user's.
    void click (juce::Point<int> where);

private:
    void* display = nullptr;
    unsigned long window = 0;
};
} // namespace kr9claptest
