#include "QuitSignals.h"

// Nothing to turn into a quit on Windows: the app is a windowed program with
// no console, so no console control event reaches it, and Windows asks a
// windowed program to end through its window's messages (WM_CLOSE,
// WM_QUERYENDSESSION at a log-off or shut-down), which the framework already
// turns into the same quit as the close button (state saved).
QuitSignals::QuitSignals (std::function<void()> onQuit)
    : onQuitRequested (std::move (onQuit))
{
}

QuitSignals::~QuitSignals() = default;
