#include "QuitSignals.h"

// Nothing to turn into a quit on Windows: the app is a windowed program with
// no console, so no console control event reaches it, and every request to
// end it from outside (taskkill without /F, a log-off, a shut-down) comes to
// its window as WM_CLOSE or WM_QUERYENDSESSION, which the framework already
// turns into the same quit as the close button (state saved).
QuitSignals::QuitSignals (std::function<void()> onQuit)
    : onQuitRequested (std::move (onQuit))
{
}

QuitSignals::~QuitSignals() = default;
