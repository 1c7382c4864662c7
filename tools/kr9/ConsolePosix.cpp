#include "Console.h"

namespace kr9cli::console
{
// The arguments come as the bytes the shell passed, which are UTF-8 here.
std::vector<std::string> arguments (int argc, char* argv[])
{
    return std::vector<std::string> (argv + 1, argv + argc);
}

// A terminal takes the bytes as they are.
Utf8Output::Utf8Output() = default;
Utf8Output::~Utf8Output() = default;
} // namespace kr9cli::console
