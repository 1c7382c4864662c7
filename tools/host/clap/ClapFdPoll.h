#pragma once

#include <cstdint>
#include <vector>

// Which of the descriptors a plug-in asked the host to watch are ready now,
// without waiting: poll() where the system has it. One implementation per
// platform, chosen by the build; Windows has no such descriptors (the CLAP
// extension is POSIX's), so nothing there is ever ready.
namespace kr9clap
{
struct FdInterest
{
    int fd;
    uint32_t flags; // KR9_CLAP_POSIX_FD_* wanted, or found
};

std::vector<FdInterest> readyFds (const std::vector<FdInterest>& watched);
} // namespace kr9clap
