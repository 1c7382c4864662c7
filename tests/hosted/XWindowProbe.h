#pragma once

// Reads the X server's own view of a window tree, from a separate connection,
// so it sees windows of every client (the plug-in draws through its own).
namespace kr9test
{
struct WindowSize
{
    int width = 0;
    int height = 0;
};

// The size of the first viewable window nested at least two levels below the
// given top-level window (its child is the host's embedding window, whose
// child is the plug-in's view), or nothing (0 by 0) when there is none.
WindowSize embeddedViewSize (unsigned long topLevelWindow);
} // namespace kr9test
