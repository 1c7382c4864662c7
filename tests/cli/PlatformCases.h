#pragma once

#include <string>
#include <vector>

// What the command-line group asks of the platform it runs on, beside the
// cases only that platform has: one implementation per platform, chosen by
// the build (PlatformCasesPosix.cpp beside PlatformCasesWindows.cpp).
namespace kr9clitest
{
// A way users write a full path on this platform.
struct PathSpelling
{
    const char* name;
    std::string (*spell) (const std::string& fullPath);
};

// One on POSIX systems; on Windows backslashes, forward slashes and both.
std::vector<PathSpelling> pathSpellings();
} // namespace kr9clitest
