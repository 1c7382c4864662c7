#include "Console.h"

#include <windows.h>
#include <shellapi.h>

namespace kr9cli::console
{
namespace
{
std::string utf8 (const wchar_t* text)
{
    const int size = ::WideCharToMultiByte (CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};

    std::string bytes ((size_t) size - 1, '\0');
    ::WideCharToMultiByte (CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}
} // namespace

// The command line as the process was given it, split by the rules the C
// runtime splits `argv` by, so quoting means the same.
std::vector<std::string> arguments (int, char*[])
{
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW (::GetCommandLineW(), &count);
    std::vector<std::string> result;

    for (int i = 1; words != nullptr && i < count; ++i)
        result.push_back (utf8 (words[i]));

    ::LocalFree (words);
    return result;
}

// The console's output code page belongs to the console, shared with the
// shell that started kr9: it is put back afterwards.
Utf8Output::Utf8Output() : previousCodePage (::GetConsoleOutputCP())
{
    if (previousCodePage != 0)
        ::SetConsoleOutputCP (CP_UTF8);
}

Utf8Output::~Utf8Output()
{
    if (previousCodePage != 0)
        ::SetConsoleOutputCP (previousCodePage);
}
} // namespace kr9cli::console
