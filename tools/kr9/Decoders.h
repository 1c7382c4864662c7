#pragma once

#include "AudioInput.h"

namespace kr9cli
{
// Each takes the stream from its start and returns nullptr when the bytes are
// not of its format; throws Failure when they are but kr9 cannot render them.
// Channel count and rate are checked by the caller.

// WAV and AIFF through the framework's readers, with `length` already cut to
// the frames the file's bytes can hold and `warning` set when the header
// claims more.
std::unique_ptr<AudioInput> openUncompressed (std::unique_ptr<juce::InputStream> stream, const juce::String& shownName);

// FLAC and Ogg Vorbis through the codec libraries. `length` is the header's
// figure (0 when it gives none): only a hint, which the caller replaces by
// decoding the stream to its end.
std::unique_ptr<AudioInput> openFlac (std::unique_ptr<juce::InputStream> stream, const juce::String& shownName);
std::unique_ptr<AudioInput> openOggVorbis (std::unique_ptr<juce::InputStream> stream, const juce::String& shownName);
} // namespace kr9cli
