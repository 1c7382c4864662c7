/*
 * Makes a load's private folder by trying random names, and sends the process's stderr to the NUL
 * device while a ScopedLv2Diagnostics lives, restoring it afterwards.
 */
#include "Lv2Bundle.h"
#include "Lv2PlatformFolders.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace kr9host
{
bool makePrivateFolder (const juce::File& parent, const juce::String& prefix, juce::File& made)
{
    // CreateDirectory fails when the name exists, so a name it makes is ours.
    juce::Random random;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = parent.getChildFile (prefix + juce::String::toHexString (random.nextInt64()));

        if (::CreateDirectoryW (candidate.getFullPathName().toWideCharPointer(), nullptr) != 0)
        {
            made = candidate;
            return true;
        }

        // A taken name is worth another try, up to 100 in all; other errors, such as a missing
        // parent folder, would meet the next name too, so they end the search at once.
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }

    return false;
}

ScopedLv2Diagnostics::ScopedLv2Diagnostics()
{
    // Text still buffered belongs to the old stderr, so it is written out before the descriptor
    // changes.
    std::fflush (stderr);
    savedStderr = ::_dup (2);
    const int nul = ::_open ("NUL", _O_WRONLY);

    if (savedStderr >= 0 && nul >= 0)
        ::_dup2 (nul, 2);

    if (nul >= 0)
        ::_close (nul);
}

ScopedLv2Diagnostics::~ScopedLv2Diagnostics()
{
    if (savedStderr < 0)
        return;

    std::fflush (stderr);
    ::_dup2 (savedStderr, 2);
    ::_close (savedStderr);
}
} // namespace kr9host
