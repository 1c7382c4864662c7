#include "ProgramRun.h"

#include <windows.h>

#include <cmath>
#include <cwchar>

namespace kr9clitest
{
namespace
{
std::wstring wide (const std::string& utf8)
{
    return juce::String::fromUTF8 (utf8.c_str(), (int) utf8.size()).toWideCharPointer();
}

// One word of a command line, quoted so that the C runtime's rules (and
// CommandLineToArgvW's) give it back unchanged: backslashes count only
// before a quote, where each is doubled and the quote escaped.
std::wstring quoted (const std::wstring& word)
{
    if (! word.empty() && word.find_first_of (L" \t\n\v\"") == std::wstring::npos)
        return word;

    std::wstring text = L"\"";
    size_t backslashes = 0;

    for (const wchar_t c : word)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }

        text.append (c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        text.push_back (c);
        backslashes = 0;
    }

    text.append (2 * backslashes, L'\\');
    return text + L"\"";
}

// Windows' variable names are the same whatever their case.
struct NoCaseLess
{
    bool operator() (const std::wstring& a, const std::wstring& b) const
    {
        return ::CompareStringOrdinal (a.c_str(), (int) a.size(), b.c_str(), (int) b.size(), TRUE) == CSTR_LESS_THAN;
    }
};

// The parent's environment with the entries replaced or added, as the block
// CreateProcessW takes: sorted NAME=VALUE strings, each ended by a zero, and
// a zero after the last.
std::wstring environmentBlock (const std::map<std::string, std::string>& environment)
{
    std::map<std::wstring, std::wstring, NoCaseLess> merged;
    wchar_t* parent = ::GetEnvironmentStringsW();

    for (const wchar_t* entry = parent; *entry != 0; entry += std::wcslen (entry) + 1)
    {
        const std::wstring text (entry);
        // Names of hidden per-drive entries ("=C:") start with '='.
        const auto equals = text.find (L'=', 1);
        merged[text.substr (0, equals)] = equals == std::wstring::npos ? L"" : text.substr (equals + 1);
    }

    ::FreeEnvironmentStringsW (parent);

    for (const auto& [name, value] : environment)
    {
        merged.erase (wide (name));
        merged[wide (name)] = wide (value);
    }

    std::wstring block;
    for (const auto& [name, value] : merged)
        block += name + L"=" + value + L'\0';
    return block + L'\0';
}

HANDLE openForChild (const wchar_t* path, DWORD access, DWORD creation)
{
    SECURITY_ATTRIBUTES inherited { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
    return ::CreateFileW (path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}
} // namespace

void runProgram (const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment, const juce::File& out,
                 const juce::File& err, double timeLimitSeconds, const std::function<bool()>& killWhen, RunResult& result)
{
    const auto program = juce::File (juce::String::fromUTF8 (argv[0].c_str())).getFullPathName();
    std::wstring commandLine = quoted (program.toWideCharPointer());
    for (size_t i = 1; i < argv.size(); ++i)
        commandLine += L" " + quoted (wide (argv[i]));

    auto block = environmentBlock (environment);

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = openForChild (L"NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = openForChild (out.getFullPathName().toWideCharPointer(), GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = openForChild (err.getFullPathName().toWideCharPointer(), GENERIC_WRITE, CREATE_ALWAYS);

    PROCESS_INFORMATION process {};
    const bool started = ::CreateProcessW (program.toWideCharPointer(), commandLine.data(), nullptr, nullptr, TRUE,
                                           CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr, &startup, &process);

    for (HANDLE handle : { startup.hStdInput, startup.hStdOutput, startup.hStdError })
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle (handle);

    if (! started)
        return;

    const auto deadline = timeLimitSeconds > 0.0 ? juce::Time::getMillisecondCounterHiRes() + timeLimitSeconds * 1000.0 : HUGE_VAL;
    // Without a predicate to ask, the wait needs no waking.
    const DWORD step = killWhen ? 2 : (timeLimitSeconds > 0.0 ? (DWORD) (timeLimitSeconds * 1000.0) : INFINITE);

    while (::WaitForSingleObject (process.hProcess, step) == WAIT_TIMEOUT)
    {
        result.timedOut = ! killWhen || juce::Time::getMillisecondCounterHiRes() > deadline;
        result.killed = ! result.timedOut && killWhen && killWhen();

        if (result.timedOut || result.killed)
        {
            ::TerminateProcess (process.hProcess, 137);
            ::WaitForSingleObject (process.hProcess, INFINITE);
            break;
        }
    }

    DWORD code = 0;
    ::GetExitCodeProcess (process.hProcess, &code);
    result.exitCode = (int) code;
    ::CloseHandle (process.hThread);
    ::CloseHandle (process.hProcess);
}
} // namespace kr9clitest
