/*
 * Carries SIGTERM and SIGINT through a pipe to the message loop, where onQuitRequested runs as
 * ordinary code. The handler can reach the pipe only through the file-wide signalPipe.
 */
#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
volatile std::sig_atomic_t signalPipe = -1;

const int handledSignals[] = { SIGTERM, SIGINT };

extern "C" void writeToSignalPipe (int)
{
    const char byte = 1;
    const int fd = signalPipe;
    if (fd >= 0)
    {
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuit)
    : onQuitRequested (std::move (onQuit))
{
    // On failure both ends stay -1, which makes the destructor return early.
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    signalPipe = pipeEnds[1];
    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd)
    {
        char bytes[16];
        // The non-blocking read empties the pipe, so several waiting signals make one quit
        // request.
        while (::read (fd, bytes, sizeof (bytes)) > 0) {}
        onQuitRequested();
    });

    struct sigaction action {};
    action.sa_handler = writeToSignalPipe;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        sigaction (signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] < 0)
        return;

    // The handlers go before the descriptors they write to are closed.
    for (const int signal : handledSignals)
        std::signal (signal, SIG_DFL);
    signalPipe = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}
