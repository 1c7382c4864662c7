#pragma once

#include <cctype>
#include <string>

namespace kr9test
{
// A table case's description as a test name: letters and digits, the rest '_'.
inline std::string caseName (const std::string& what)
{
    std::string name = what;
    for (auto& ch : name)
        if (! std::isalnum ((unsigned char) ch))
            ch = '_';
    return name;
}
} // namespace kr9test
