#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>

namespace kr9test
{
// A JACK server of the test's own, on the dummy driver (no sound card), under
// a server name no running server uses; stopped again by the destructor.
class JackServer
{
public:
    static constexpr int sampleRate = 48000;
    static constexpr int periodSize = 1024;

    JackServer (const std::string& jackdPath, const std::string& logPath);
    ~JackServer();

    // True once a client can connect, within a few seconds.
    bool isReady() const { return ready; }
    const std::string& name() const { return serverName; }

    // Stops the server the way its user would, with SIGTERM.
    void stop();

private:
    static constexpr int namesToTry = 6;

    void releaseName();

    std::string serverName;
    int nameLock = -1;
    std::unique_ptr<ChildProcess> process;
    bool ready = false;
};

// A server name that no JACK server uses, for runs that must find none.
std::string unusedJackServerName();
} // namespace kr9test
