#pragma once

#include <functional>

// Turns a request to end the app from outside its window into a call on the
// message thread, so a session manager or a terminal can end the app the same
// way its close button does (state saved, exit status 0): SIGTERM and SIGINT
// on POSIX (QuitSignalsPosix.cpp, whose handler only writes a byte to a pipe
// that the message loop reads); on Windows those requests come to the window
// as messages the framework answers itself (QuitSignalsWindows.cpp).
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> onQuitRequested;
    int pipeEnds[2] { -1, -1 }; // POSIX: the signal handler's pipe
};
