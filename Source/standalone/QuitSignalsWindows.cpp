#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <windows.h>

// Windows has no SIGTERM: a window's close, a log-off and a shut-down reach
// the app through its window's messages, which the framework turns into the
// same quit. What is left is the console the app may have been started from:
// Ctrl+C, Ctrl+Break and closing that console come to a handler on a thread
// of the system's own, which hands the quit to the message thread. The pipe
// of the POSIX side is not needed here.
namespace
{
QuitSignals* handlerOwner = nullptr;

BOOL WINAPI onConsoleControl (DWORD event)
{
    switch (event)
    {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            juce::MessageManager::callAsync ([]
            {
                if (handlerOwner != nullptr)
                    handlerOwner->requestQuit();
            });
            return TRUE;
        default:
            return FALSE;
    }
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuit)
    : onQuitRequested (std::move (onQuit))
{
    handlerOwner = this;
    SetConsoleCtrlHandler (onConsoleControl, TRUE);
}

QuitSignals::~QuitSignals()
{
    SetConsoleCtrlHandler (onConsoleControl, FALSE);
    handlerOwner = nullptr;
}
