#include "JackServer.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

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
    : serverName (uniqueName ("kr9-test-"))
{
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
}

JackServer::~JackServer()
{
    stop();
}

void JackServer::stop()
{
    process->stop (SIGTERM, std::chrono::seconds (5));
    ready = false;

    // Semaphores of clients that were still connected when the server went
    // away stay behind in /dev/shm, named after the server.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/dev/shm", error))
        if (entry.path().filename().string().find ("_" + serverName + "_") != std::string::npos)
            std::filesystem::remove (entry.path(), error);
}
} // namespace kr9test
