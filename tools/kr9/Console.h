#pragma once

#include <string>
#include <vector>

// What kr9 gets from and gives to the console it runs in, as each platform
// has it: one implementation per platform, chosen by the build
// (ConsolePosix.cpp beside ConsoleWindows.cpp). The rest of kr9 speaks UTF-8.
namespace kr9cli::console
{
// The arguments after the program's name, in UTF-8. Windows hands a console
// program's `argv` over in the ANSI code page, which cannot hold most names,
// so there they are read again from the wide command line.
std::vector<std::string> arguments (int argc, char* argv[]);

// While it lives, UTF-8 written to the standard streams shows as such on a
// console window (redirected to a file, the bytes are kept as they are).
class Utf8Output
{
public:
    Utf8Output();
    ~Utf8Output();
    Utf8Output (const Utf8Output&) = delete;
    Utf8Output& operator= (const Utf8Output&) = delete;

private:
    unsigned int previousCodePage = 0;
};
} // namespace kr9cli::console
