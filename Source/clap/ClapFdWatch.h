#pragma once

#include <ClapMissingExtensions.h>

#include <memory>
#include <vector>

// Where the host offers posix-fd-support, the framework's file descriptors
// (its X connection, its message queue) are handed to the host's poll loop,
// so X events and messages are dispatched as they arrive rather than at the
// next timer tick. Main thread only.
class ClapFdWatch
{
public:
    // Nothing when the host does not offer the extension (or this build of the
    // framework gives no access to its descriptors).
    static std::unique_ptr<ClapFdWatch> start (const clap_host_t& host);
    ~ClapFdWatch();

    // The host saw activity on fd.
    void onFd (int fd);

    ClapFdWatch (const ClapFdWatch&) = delete;
    ClapFdWatch& operator= (const ClapFdWatch&) = delete;

private:
    struct Registration;
    explicit ClapFdWatch (std::unique_ptr<Registration> registration);
    std::unique_ptr<Registration> registration;
};
