#pragma once

#include <functional>

// Turns SIGTERM and SIGINT into a call on the message thread, so a session
// manager or a terminal can end the app the same way its close button does
// (state saved, exit status 0). The handler only writes a byte to a pipe; the
// message loop reads the pipe and makes the call.
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> onQuitRequested;
    int pipeEnds[2] { -1, -1 };
};
