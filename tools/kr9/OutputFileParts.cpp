/*
 * Gives a temporary name beside a target, checks free space, and writes a stream to a C descriptor
 * through the calls each platform supplies.
 */
#include "OutputFileParts.h"

#include "Failing.h"

#include <cerrno>
#include <cstring>

namespace kr9cli::outputfile
{
juce::String lastError()
{
    return std::strerror (errno);
}

juce::String temporaryBeside (const juce::File& target)
{
    return target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName() + ".kr9-partial", ".tmp", false).getFullPathName();
}

void requireFreeSpace (const juce::File& target, juce::int64 bytes, juce::int64 available)
{
    if (bytes > available)
        fail ("not enough free space for " + shown (target) + ": it needs " + juce::File::descriptionOfSizeInBytes (bytes) + ", its file system has "
              + juce::File::descriptionOfSizeInBytes (available) + " free");
}

bool DescriptorStream::setPosition (juce::int64 newPosition)
{
    if (! seekDescriptor (descriptor, newPosition))
        return false;

    // Changed only after the seek succeeded, so a failed one leaves the reported position as it
    // was.
    position = newPosition;
    return true;
}

bool DescriptorStream::write (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);

    // One call may write less than asked, so the loop goes on from where it stopped: at 1 GiB a
    // call, 3 GiB takes three rounds.
    while (numBytes > 0)
    {
        const auto written = writeDescriptor (descriptor, bytes, numBytes);

        if (written < 0)
            return false;

        bytes += written;
        numBytes -= (size_t) written;
        position += written;
    }

    return true;
}
} // namespace kr9cli::outputfile
