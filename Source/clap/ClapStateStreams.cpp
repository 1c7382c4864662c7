/*
 * Loops over partial writes and reads until a whole block has moved or the stream gives up.
 */
#include "ClapStateStreams.h"

namespace kr9clap
{
bool writeWhole (const clap_ostream_t& stream, const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    uint64_t written = 0;
    while (written < bytes.getSize())
    {
        const auto result = stream.write (&stream, data + written, bytes.getSize() - written);
        // Zero counts as failure too: a stream that takes nothing would keep the loop running
        // forever.
        if (result <= 0)
            return false;
        written += (uint64_t) result;
    }
    return true;
}

bool readWhole (const clap_istream_t& stream, juce::MemoryBlock& bytes, int64_t limit)
{
    char chunk[4096];
    bytes.reset();
    for (;;)
    {
        const auto result = stream.read (&stream, chunk, sizeof chunk);
        if (result == 0)
            return true;
        // With a limit of 5000, a 4096-byte chunk fits, but 1000 more make 5096 and fail, leaving
        // the first 4096 in bytes.
        if (result < 0 || result > (int64_t) sizeof chunk || (int64_t) bytes.getSize() + result > limit)
            return false;
        bytes.append (chunk, (size_t) result);
    }
}
} // namespace kr9clap
