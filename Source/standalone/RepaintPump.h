#pragma once

#include <memory>

// Keeps the app's windows showing what they paint where the platform's own
// signal to draw never comes. The framework on Windows holds each repaint
// until the display's next vertical blank, which it waits for through DXGI;
// Wine 8.0's wait is a stub that never reports one, so under Wine a
// knob turned or the footswitch pressed would change nothing on the screen
// until the window is moved or resized. There the pump hands the held
// repaints to the window at the display's pace instead. Nothing to do on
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
