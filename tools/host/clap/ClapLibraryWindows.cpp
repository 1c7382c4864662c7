#include "ClapLibrary.h"

#include <windows.h>

#include <cstdint>

namespace kr9clap::library
{
namespace
{
std::wstring wide (const std::string& utf8)
{
    const int length = ::MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), (int) utf8.size(), nullptr, 0);
    std::wstring text ((size_t) length, L'\0');
    ::MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), (int) utf8.size(), text.data(), length);
    return text;
}

std::string lastErrorText()
{
    char* text = nullptr;
    const DWORD length = ::FormatMessageA (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                           nullptr, ::GetLastError(), 0, reinterpret_cast<char*> (&text), 0, nullptr);
    std::string reason (text != nullptr ? text : "", length);
    ::LocalFree (text);

    while (! reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();

    return reason;
}
} // namespace

void* open (const std::string& path, std::string& reason)
{
    // The library's own folder is searched for what it loads in turn, and
    // no dialog box stands in for a missing one.
    const UINT previousMode = ::SetErrorMode (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = ::LoadLibraryExW (wide (path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ::SetErrorMode (previousMode);

    if (module == nullptr)
        reason = lastErrorText();

    return reinterpret_cast<void*> (module);
}

void* symbol (void* handle, const char* name)
{
    // A function's address as data: the CLAP entry is an exported variable.
    return reinterpret_cast<void*> (reinterpret_cast<std::uintptr_t> (::GetProcAddress (static_cast<HMODULE> (handle), name)));
}

void close (void* handle) { ::FreeLibrary (static_cast<HMODULE> (handle)); }
} // namespace kr9clap::library
