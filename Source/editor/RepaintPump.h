#pragma once

#include <memory>

// Keeps the pedal's windows showing what they paint where the platform's own
// signal to draw never comes. The framework on Windows holds each repaint
// until the display's next vertical blank, which it waits for through DXGI;
// Wine 8.0's wait is a stub that never reports one, so under Wine a knob
// turned or the footswitch pressed would change nothing on the screen until
// the window is moved or resized. There the pump hands the held repaints to
// the windows at the display's pace instead.
//
// Every editor holds one, in whatever host or app it opens (a plug-in's
// editor runs in the plug-in's own copy of the framework, which the host's
// pumping never reaches); the app holds one for its own windows too. All the
// pumps alive in one copy of the framework share one timer. Nothing to do on
// Linux (RepaintPumpPosix.cpp), nor on Windows itself.
class RepaintPump
{
public:
    RepaintPump();
    ~RepaintPump();

    RepaintPump (const RepaintPump&) = delete;
    RepaintPump& operator= (const RepaintPump&) = delete;

private:
    struct Timer;
    std::unique_ptr<Timer> timer;
};
