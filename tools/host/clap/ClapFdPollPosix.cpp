/*
 * Translates the watched descriptors into one poll() call and its answers back into the CLAP
 * flags.
 */
#include "ClapFdPoll.h"

#include <ClapMissingExtensions.h>

#include <poll.h>

namespace kr9clap
{
std::vector<FdInterest> readyFds (const std::vector<FdInterest>& watched)
{
    std::vector<pollfd> polled;
    for (const auto& w : watched)
        polled.push_back ({ w.fd, (short) (((w.flags & KR9_CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0)
                                           | ((w.flags & KR9_CLAP_POSIX_FD_WRITE) != 0 ? POLLOUT : 0)), 0 });

    std::vector<FdInterest> ready;
    // The zero timeout makes poll() return at once. A result of 0 (none ready) or -1 (failure)
    // both give an empty list.
    if (polled.empty() || ::poll (polled.data(), polled.size(), 0) <= 0)
        return ready;

    for (const auto& p : polled)
    {
        uint32_t flags = 0;
        if ((p.revents & POLLIN) != 0)
            flags |= KR9_CLAP_POSIX_FD_READ;
        if ((p.revents & POLLOUT) != 0)
            flags |= KR9_CLAP_POSIX_FD_WRITE;
        // poll() reports these conditions without being asked, so a descriptor watched just for
        // reading can come back with the error flag, alone or beside the read flag.
        if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            flags |= KR9_CLAP_POSIX_FD_ERROR;
        if (flags != 0)
            ready.push_back ({ p.fd, flags });
    }
    return ready;
}
} // namespace kr9clap
