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

// What the program's help must say of the plug-ins kr9 loads there and where
// it finds them, each a phrase (spaces and line breaks count as one space).
std::vector<std::string> pluginHelp();
} // namespace kr9clitest
