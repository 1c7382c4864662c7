#include "ClapFdWatch.h"

#include "MessageLoop.h"

// Windows has no descriptors for a host's poll loop (the CLAP extension is
// POSIX's): the host's own message loop delivers the framework's messages.
struct ClapFdWatch::Registration
{
};

std::unique_ptr<ClapFdWatch> ClapFdWatch::start (const clap_host_t&)
{
    return nullptr;
}

void ClapFdWatch::onFd (int)
{
    kr9loop::dispatchPendingMessages();
}

ClapFdWatch::ClapFdWatch (std::unique_ptr<Registration> registrationIn) : registration (std::move (registrationIn)) {}

ClapFdWatch::~ClapFdWatch() = default;
