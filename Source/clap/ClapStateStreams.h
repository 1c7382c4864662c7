#pragma once

#include <clap/stream.h>

#include <juce_core/juce_core.h>

// Whole state blobs through CLAP's streams, which may move fewer bytes per
// call than asked.
namespace kr9clap
{
bool writeWhole (const clap_ostream_t& stream, const juce::MemoryBlock& bytes);

// False when the stream fails, or holds more than `limit` bytes.
bool readWhole (const clap_istream_t& stream, juce::MemoryBlock& bytes, int64_t limit);
} // namespace kr9clap
