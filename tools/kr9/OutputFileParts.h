#pragma once

#include <juce_core/juce_core.h>

// What OutputFile does alike on every platform: the hidden temporary name,
// the stream straight to a descriptor, the free-space verdict. The two calls
// on descriptors that differ come from each platform's OutputFile file.
namespace kr9cli::outputfile
{
juce::String lastError(); // the C library's text for errno

juce::String temporaryBeside (const juce::File& target);

// Throws Failure when `bytes` do not fit in the `available` bytes.
void requireFreeSpace (const juce::File& target, juce::int64 bytes, juce::int64 available);

// Per platform: moves to `position`; writes up to `count` bytes, giving how
// many were written or a negative number on failure.
bool seekDescriptor (int descriptor, juce::int64 position);
juce::int64 writeDescriptor (int descriptor, const char* bytes, size_t count);

// Writes straight to the descriptor: the framework's writers do their own
// buffering, and seek back to finish their headers.
class DescriptorStream : public juce::OutputStream
{
public:
    explicit DescriptorStream (int fileDescriptor) : descriptor (fileDescriptor) {}

    void flush() override {}
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    bool write (const void* data, size_t numBytes) override;

private:
    int descriptor;
    juce::int64 position = 0;
};
} // namespace kr9cli::outputfile
