#include "OutputFile.h"

#include "Failing.h"
#include "OutputFileParts.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace kr9cli
{
using outputfile::DescriptorStream;
using outputfile::lastError;
using outputfile::temporaryBeside;

namespace
{
// The system's own words for its last error.
juce::String lastSystemError()
{
    const DWORD code = ::GetLastError();
    wchar_t* text = nullptr;
    ::FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                      reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    const juce::String reason = text != nullptr ? juce::String (text).trim().trimCharactersAtEnd (".") : juce::String();
    ::LocalFree (text);
    return reason.isNotEmpty() ? reason : "Windows error " + juce::String ((int) code);
}

// Whether the file is deleted when its last handle closes; false when the
// file system refused the change.
bool markForDeletion (HANDLE file, bool deleteIt)
{
    FILE_DISPOSITION_INFO disposition {};
    disposition.DeleteFile = deleteIt ? TRUE : FALSE;
    return ::SetFileInformationByHandle (file, FileDispositionInfo, &disposition, sizeof (disposition)) != 0;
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

} // namespace

bool outputfile::seekDescriptor (int descriptor, juce::int64 position)
{
    return ::_lseeki64 (descriptor, position, SEEK_SET) >= 0;
}

juce::int64 outputfile::writeDescriptor (int descriptor, const char* bytes, size_t count)
{
    // The C runtime writes at most INT_MAX bytes at a time.
    return ::_write (descriptor, bytes, (unsigned int) juce::jmin<size_t> (count, 1u << 30));
}

// Windows has no unnamed files: the data goes to a hidden temporary file
// beside the target, marked to be deleted when its last handle closes, so
// that a render ended any way at all, killed too, leaves nothing behind.
// commit() flushes it to the disk, takes the mark back and moves it over the
// target in one step.
OutputFile::OutputFile (const juce::File& targetFile) : target (targetFile)
{
    hiddenName = temporaryBeside (target);
    watchForInterruption (hiddenName);
    const HANDLE file = ::CreateFileW (hiddenName.toWideCharPointer(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);

    if (file == INVALID_HANDLE_VALUE)
    {
        const auto reason = lastSystemError();
        stopWatching();
        fail ("cannot write beside " + shown (target) + ": " + reason);
    }

    // Where the file system cannot mark it, the console handler above still
    // removes it after Ctrl+C.
    markedForDeletion = markForDeletion (file, true);
    descriptor = ::_open_osfhandle ((intptr_t) file, _O_WRONLY | _O_BINARY);

    if (descriptor < 0)
    {
        ::CloseHandle (file);
        ::DeleteFileW (hiddenName.toWideCharPointer());
        stopWatching();
        fail ("cannot write beside " + shown (target) + ": " + lastError());
    }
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

    if (markedForDeletion && ! markForDeletion ((HANDLE) ::_get_osfhandle (descriptor), false))
        fail ("cannot keep the finished file for " + shown (target) + ": " + lastSystemError());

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

    outputfile::requireFreeSpace (target, bytes, (juce::int64) availableToCaller.QuadPart);
}
} // namespace kr9cli
