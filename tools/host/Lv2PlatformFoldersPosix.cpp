/*
 * Makes a load's private folder with mkdtemp and, while a ScopedLv2Diagnostics lives, points the
 * whole process's stderr at /dev/null, then puts it back.
 */
#include "Lv2Bundle.h"
#include "Lv2PlatformFolders.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace kr9host
{
bool makePrivateFolder (const juce::File& parent, const juce::String& prefix, juce::File& made)
{
    auto pattern = parent.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();

    // mkdtemp swaps the six X's for a unique ending inside this buffer and creates the folder in
    // the same step, so `pattern` holds the real name afterwards.
    if (::mkdtemp (pattern.data()) == nullptr)
        return false;

    made = juce::File (pattern);
    return true;
}

ScopedLv2Diagnostics::ScopedLv2Diagnostics()
{
    std::fflush (stderr);
    savedStderr = ::dup (STDERR_FILENO);
    const int devNull = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);

    // Without a saved copy stderr could not be put back, so it is then left alone.
    if (savedStderr >= 0 && devNull >= 0)
        ::dup2 (devNull, STDERR_FILENO);

    if (devNull >= 0)
        ::close (devNull);
}

ScopedLv2Diagnostics::~ScopedLv2Diagnostics()
{
    if (savedStderr < 0)
        return;

    std::fflush (stderr);
    ::dup2 (savedStderr, STDERR_FILENO);
    ::close (savedStderr);
}
} // namespace kr9host
