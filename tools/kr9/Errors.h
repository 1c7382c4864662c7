#pragma once

#include <stdexcept>
#include <string>

namespace kr9cli
{
// A run that cannot go ahead: bad files, a plug-in that does not load, a
// write that fails. Reported as one line, exit status 1.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The command line itself is wrong: unknown command or option, a missing or
// out-of-range value. Reported as one line, exit status 2.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

enum ExitStatus
{
    exitOk = 0,
    exitFailure = 1,
    exitUsage = 2
};
} // namespace kr9cli
