#include "JackServer.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kr9test
{
namespace
{
std::string uniqueName (const char* prefix)
{
    static std::atomic<int> counter { 0 };
    return std::string (prefix) + std::to_string (::getpid()) + "-" + std::to_string (counter++);
}

bool serverAnswers (const std::string& serverName)
{
    jack_status_t status {};
    auto* client = jack_client_open ("kr9-probe", (jack_options_t) (JackNoStartServer | JackServerName), &status, serverName.c_str());
    if (client == nullptr)
        return false;
    jack_client_close (client);
    return true;
}
} // namespace

std::string unusedJackServerName()
{
    return uniqueName ("kr9-none-");
}

JackServer::JackServer (const std::string& jackdPath, const std::string& logPath)
{
    // The names come from a small set, the first one free taken. A server
    // that a signal ends (jackd dies of a second SIGPIPE when it stops while
    // a process holds two of its clients, as the app does with its audio and
    // its MIDI) leaves its name in JACK's shared registry, which has room for
    // eight, and only a later server of the same name takes that place back.
    // Names used once each would fill the registry for every JACK server on
    // the machine after a few such runs.
    // Each name is held by a lock file while its server runs, so that two
    // runs starting at once never take the same one (the kernel lets go of
    // the lock however the run ends).
    for (int slot = 0; slot < namesToTry && ! ready; ++slot)
    {
        serverName = "kr9-test-" + std::to_string (slot);
        nameLock = ::open (("/tmp/kr9-jack-name-" + std::to_string (slot) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (nameLock >= 0 && ::flock (nameLock, LOCK_EX | LOCK_NB) != 0)
        {
            ::close (std::exchange (nameLock, -1));
            continue; // another run's server
        }
        if (serverAnswers (serverName))
        {
            releaseName();
            continue; // a server started by other means
        }

        // Synchronous mode with a generous client timeout: on a busy machine a
        // late client makes the cycle late instead of dropping its audio.
        process = std::make_unique<ChildProcess> (
            jackdPath,
            std::vector<std::string> { "--no-realtime", "--sync", "--timeout", "1000", "--name", serverName,
                                       "-d", "dummy", "-r", std::to_string (sampleRate), "-p", std::to_string (periodSize) },
            std::map<std::string, std::string> {},
            logPath);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (process->isRunning() && std::chrono::steady_clock::now() < deadline)
        {
            if (serverAnswers (serverName))
            {
                ready = true;
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        // A server that did not start (its name taken a moment ago by a
        // parallel run) is ended, and the next name tried.
        if (! ready)
        {
            process->stop (SIGTERM, std::chrono::seconds (5));
            releaseName();
        }
    }
}

void JackServer::releaseName()
{
    if (nameLock >= 0)
        ::close (std::exchange (nameLock, -1));
}

JackServer::~JackServer()
{
    stop();
}

void JackServer::stop()
{
    if (process == nullptr)
        return;
    process->stop (SIGTERM, std::chrono::seconds (5));
    ready = false;

    // Semaphores of clients that were still connected when the server went
    // away stay behind in /dev/shm, named after the server.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/dev/shm", error))
        if (entry.path().filename().string().find ("_" + serverName + "_") != std::string::npos)
            std::filesystem::remove (entry.path(), error);
    releaseName();
}
} // namespace kr9test
