/*
 * Finds nothing ready, whatever is watched.
 */
#include "ClapFdPoll.h"

namespace kr9clap
{
std::vector<FdInterest> readyFds (const std::vector<FdInterest>&) { return {}; }
} // namespace kr9clap
