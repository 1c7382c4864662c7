/*
 * Mirrors the framework's set of file descriptors into the host's poll loop and passes the host's
 * wake-ups back. start() makes a Registration only if the host can both register and unregister;
 * that object listens for changes to the framework's set and keeps its own sorted copy of what the
 * host accepted. onFd() runs the descriptor's callback, then dispatches whatever messages are
 * pending. Without the framework's internal header, start() returns null.
 */
#include "ClapFdWatch.h"

#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <algorithm>

// The framework's list of descriptors is internal to it; its header moved
// between major versions.
#if __has_include(<juce_events/native/juce_linux_EventLoopInternal.h>)
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
 #define KR9_FRAMEWORK_FDS 1
#elif __has_include(<juce_events/native/juce_EventLoopInternal_linux.h>)
 #include <juce_events/native/juce_EventLoopInternal_linux.h>
 #define KR9_FRAMEWORK_FDS 1
#else
 #define KR9_FRAMEWORK_FDS 0
#endif

#if KR9_FRAMEWORK_FDS
struct ClapFdWatch::Registration : private juce::LinuxEventLoopInternal::Listener
{
    // Listening starts before the first comparison, so no change can fall between the two. Both
    // references are kept, so the host's structs must outlive this object.
    Registration (const clap_host_t& hostIn, const kr9_clap_host_posix_fd_support_t& supportIn)
        : host (hostIn), support (supportIn)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        fdCallbacksChanged();
    }

    ~Registration() override
    {
        // Listening stops first, so no change callback can alter the list while it is being
        // walked.
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        for (const int fd : registered)
            support.unregister_fd (&host, fd);
    }

    // Keeps the host's set equal to the framework's.
    void fdCallbacksChanged() override
    {
        // With {5, 7} registered and {9, 7} current, 5 is unregistered, 7 is kept without a second
        // registration and 9 is registered, leaving {7, 9}.
        auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
        std::sort (current.begin(), current.end());
        for (const int fd : registered)
            if (! std::binary_search (current.begin(), current.end(), fd))
                support.unregister_fd (&host, fd);
        std::vector<int> kept;
        // A descriptor the host refuses stays out of the list, so it is offered again at the next
        // change. Walking the sorted set keeps the list sorted for the binary searches.
        for (const int fd : current)
            if (std::binary_search (registered.begin(), registered.end(), fd)
                || support.register_fd (&host, fd, KR9_CLAP_POSIX_FD_READ | KR9_CLAP_POSIX_FD_ERROR))
                kept.push_back (fd);
        registered = std::move (kept);
    }

    const clap_host_t& host;
    const kr9_clap_host_posix_fd_support_t& support;
    std::vector<int> registered; // sorted
};

std::unique_ptr<ClapFdWatch> ClapFdWatch::start (const clap_host_t& host)
{
    const auto* support = static_cast<const kr9_clap_host_posix_fd_support_t*> (host.get_extension (&host, KR9_CLAP_EXT_POSIX_FD_SUPPORT));
    if (support == nullptr || support->register_fd == nullptr || support->unregister_fd == nullptr)
        return nullptr;
    return std::unique_ptr<ClapFdWatch> (new ClapFdWatch (std::make_unique<Registration> (host, *support)));
}

void ClapFdWatch::onFd (int fd)
{
    // The host may still report a descriptor that has since been dropped; only those in the list
    // reach the framework.
    if (std::binary_search (registration->registered.begin(), registration->registered.end(), fd))
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    kr9loop::dispatchPendingMessages();
}
#else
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
#endif

ClapFdWatch::ClapFdWatch (std::unique_ptr<Registration> registrationIn) : registration (std::move (registrationIn)) {}

// Defined here because unique_ptr needs the complete Registration to delete it.
ClapFdWatch::~ClapFdWatch() = default;
