#include "OutputFile.h"

#include "Failing.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace kr9cli
{
namespace
{
juce::String lastError()
{
    return std::strerror (errno);
}

juce::String lastSystemError()
{
    return "Windows error " + juce::String ((int) ::GetLastError());
}

// The hidden temporary file of the moment, for the console's Ctrl+C and
// close handler: a fixed buffer, since the handler runs on a thread of its
// own while the render goes on.
wchar_t pendingTemporary[4096] {};

BOOL WINAPI removeTemporaryOnInterruption (DWORD)
{
    if (pendingTemporary[0] != 0)
        ::DeleteFileW (pendingTemporary);

    return FALSE; // and let the default handler end the process
}

void watchForInterruption (const juce::String& temporary)
{
    const auto* path = temporary.toWideCharPointer();
    const auto length = std::wcslen (path);

    if (length >= sizeof (pendingTemporary) / sizeof (pendingTemporary[0]))
        return;

    std::memcpy (pendingTemporary, path, (length + 1) * sizeof (wchar_t));
    ::SetConsoleCtrlHandler (removeTemporaryOnInterruption, TRUE);
}

void stopWatching()
{
    pendingTemporary[0] = 0;
}

juce::String temporaryBeside (const juce::File& target)
{
    return target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName() + ".kr9-partial", ".tmp", false).getFullPathName();
}

// Writes straight to the descriptor: the framework's writers do their own
// buffering, and seek back to finish their headers.
class DescriptorStream : public juce::OutputStream
{
public:
    explicit DescriptorStream (int fileDescriptor) : descriptor (fileDescriptor) {}

    void flush() override {}

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (::_lseeki64 (descriptor, newPosition, SEEK_SET) < 0)
            return false;

        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t numBytes) override
    {
        auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0)
        {
            // The C runtime writes at most INT_MAX bytes at a time.
            const auto chunk = (unsigned int) juce::jmin<size_t> (numBytes, 1u << 30);
            const int written = ::_write (descriptor, bytes, chunk);

            if (written < 0)
                return false;

            bytes += written;
            numBytes -= (size_t) written;
            position += written;
        }

        return true;
    }

private:
    int descriptor;
    juce::int64 position = 0;
};
} // namespace

// Windows has no unnamed files: the data goes to a hidden temporary file
// beside the target, which commit() flushes to the disk and moves over the
// target in one step.
OutputFile::OutputFile (const juce::File& targetFile) : target (targetFile)
{
    hiddenName = temporaryBeside (target);
    watchForInterruption (hiddenName);
    descriptor = ::_wopen (hiddenName.toWideCharPointer(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);

    if (descriptor < 0)
    {
        const auto reason = lastError();
        stopWatching();
        fail ("cannot write beside " + shown (target) + ": " + reason);
    }

    ::SetFileAttributesW (hiddenName.toWideCharPointer(), FILE_ATTRIBUTE_HIDDEN);
}

OutputFile::~OutputFile()
{
    if (descriptor >= 0)
        ::_close (descriptor);

    if (! committed)
        ::DeleteFileW (hiddenName.toWideCharPointer());

    stopWatching();
}

std::unique_ptr<juce::OutputStream> OutputFile::createStream()
{
    return std::make_unique<DescriptorStream> (descriptor);
}

void OutputFile::commit()
{
    if (::_commit (descriptor) != 0)
        fail ("writing " + shown (target) + " failed: " + lastError());

    // An open file cannot be moved.
    ::_close (descriptor);
    descriptor = -1;
    ::SetFileAttributesW (hiddenName.toWideCharPointer(), FILE_ATTRIBUTE_NORMAL);

    if (! ::MoveFileExW (hiddenName.toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail ("cannot move the finished file to " + shown (target) + ": " + lastSystemError());

    committed = true;
}

void checkFreeSpace (const juce::File& target, juce::int64 bytes)
{
    ULARGE_INTEGER availableToCaller {};

    if (! ::GetDiskFreeSpaceExW (target.getParentDirectory().getFullPathName().toWideCharPointer(), &availableToCaller, nullptr, nullptr))
        return; // nothing to go by; a failing write still reports itself

    const auto available = (juce::int64) availableToCaller.QuadPart;

    if (bytes > available)
        fail ("not enough free space for " + shown (target) + ": it needs " + juce::File::descriptionOfSizeInBytes (bytes) + ", its file system has "
              + juce::File::descriptionOfSizeInBytes (available) + " free");
}
} // namespace kr9cli
