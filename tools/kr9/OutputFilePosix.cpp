#include "OutputFile.h"

#include "Failing.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kr9cli
{
namespace
{
juce::String lastError()
{
    return std::strerror (errno);
}

// The hidden temporary file of the moment, for the signal handler: a fixed
// buffer, since a handler may only unlink, not allocate.
char pendingTemporary[4096] {};

extern "C" void removeTemporaryAndDie (int signalNumber)
{
    if (pendingTemporary[0] != 0)
        ::unlink (pendingTemporary);

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

void watchForInterruption (const juce::String& temporary)
{
    const auto path = temporary.toStdString();

    if (path.size() >= sizeof (pendingTemporary))
        return;

    std::memcpy (pendingTemporary, path.c_str(), path.size() + 1);

    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
        std::signal (signalNumber, removeTemporaryAndDie);
}

void stopWatching()
{
    pendingTemporary[0] = 0;
}

juce::String temporaryBeside (const juce::File& target)
{
    return target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName() + ".kr9-partial", ".tmp", false).getFullPathName();
}

// Gives the unnamed file behind `descriptor` the name `path`; false (errno
// set) when it cannot.
bool linkUnnamed (int descriptor, const juce::String& path)
{
    const auto viaProc = "/proc/self/fd/" + juce::String (descriptor);

    if (::linkat (AT_FDCWD, viaProc.toRawUTF8(), AT_FDCWD, path.toRawUTF8(), AT_SYMLINK_FOLLOW) == 0)
        return true;

    // Without /proc, the descriptor itself (needs privilege).
    if (errno == ENOENT && ::access ("/proc/self/fd", F_OK) != 0)
        return ::linkat (descriptor, "", AT_FDCWD, path.toRawUTF8(), AT_EMPTY_PATH) == 0;

    return false;
}

// The renamed or linked entry survives a power loss only once its folder is synced.
void syncFolder (const juce::File& folder)
{
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor >= 0)
    {
        ::fsync (descriptor);
        ::close (descriptor);
    }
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
        if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
            return false;

        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t numBytes) override
    {
        auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0)
        {
            const auto written = ::write (descriptor, bytes, numBytes);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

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

OutputFile::OutputFile (const juce::File& targetFile) : target (targetFile)
{
    const auto folder = target.getParentDirectory().getFullPathName();
    descriptor = ::open (folder.toRawUTF8(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);

    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    {
        hiddenName = temporaryBeside (target);
        watchForInterruption (hiddenName);
        descriptor = ::open (hiddenName.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }

    if (descriptor < 0)
    {
        const auto reason = lastError();
        stopWatching();
        fail ("cannot write beside " + shown (target) + ": " + reason);
    }
}

OutputFile::~OutputFile()
{
    if (descriptor >= 0)
        ::close (descriptor); // an unnamed file is gone with its last descriptor

    if (! committed && hiddenName.isNotEmpty())
        ::unlink (hiddenName.toRawUTF8());

    stopWatching();
}

std::unique_ptr<juce::OutputStream> OutputFile::createStream()
{
    return std::make_unique<DescriptorStream> (descriptor);
}

void OutputFile::commit()
{
    if (::fsync (descriptor) != 0)
        fail ("writing " + shown (target) + " failed: " + lastError());

    const auto path = target.getFullPathName();

    if (isUnnamed())
    {
        // Straight to the name when it is free. Otherwise under a hidden name
        // first, then renamed over the old file, which is replaced in one step.
        if (! linkUnnamed (descriptor, path))
        {
            if (errno != EEXIST)
                fail ("cannot put the finished file at " + shown (target) + ": " + lastError());

            hiddenName = temporaryBeside (target);
            watchForInterruption (hiddenName);

            if (! linkUnnamed (descriptor, hiddenName))
                fail ("cannot put the finished file beside " + shown (target) + ": " + lastError());
        }
    }

    if (hiddenName.isNotEmpty() && ::rename (hiddenName.toRawUTF8(), path.toRawUTF8()) != 0)
        fail ("cannot move the finished file to " + shown (target) + ": " + lastError());

    committed = true;
    syncFolder (target.getParentDirectory());
}

void checkFreeSpace (const juce::File& target, juce::int64 bytes)
{
    struct statvfs space {};

    if (::statvfs (target.getParentDirectory().getFullPathName().toRawUTF8(), &space) != 0)
        return; // nothing to go by; a failing write still reports itself

    const auto available = (juce::int64) space.f_bavail * (juce::int64) space.f_frsize;

    if (bytes > available)
        fail ("not enough free space for " + shown (target) + ": it needs " + juce::File::descriptionOfSizeInBytes (bytes) + ", its file system has "
              + juce::File::descriptionOfSizeInBytes (available) + " free");
}
} // namespace kr9cli
