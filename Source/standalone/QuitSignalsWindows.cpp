#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <windows.h>

#include <atomic>

// Windows ends a program started from a console with a console event (Ctrl+C,
// Ctrl+Break, the console closed), which arrives on a thread of its own: the
// call is posted to the message thread, as the POSIX signals' is. A window's
// close reaches the app as a window message anyway.
namespace
{
std::atomic<QuitSignals*> current { nullptr };
std::function<void()>* pendingCall = nullptr;

BOOL WINAPI postQuit (DWORD)
{
    if (current.load() == nullptr || pendingCall == nullptr)
        return FALSE;

    auto call = *pendingCall;
    juce::MessageManager::callAsync ([call] { call(); });
    return TRUE;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuit)
    : onQuitRequested (std::move (onQuit))
{
    pendingCall = &onQuitRequested;
    current = this;
    ::SetConsoleCtrlHandler (postQuit, TRUE);
}

QuitSignals::~QuitSignals()
{
    ::SetConsoleCtrlHandler (postQuit, FALSE);
    current = nullptr;
    pendingCall = nullptr;
}
