// libFuzzer target for kr9's input path: format detection, the framework's
// WAV and AIFF readers, the FLAC and Ogg Vorbis decoders, kr9's checks on what
// they report, and a short render through the engine of what they decode.
// Every input must end either in kr9's Failure or in audio that keeps the
// promises openAudio makes; anything else (a crash, a sanitizer report, a
// hang caught by -timeout) is a fault.
#include "AudioInput.h"
#include "Errors.h"
#include "Kr9Channel.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void require (bool promise)
{
    if (! promise)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);

    try
    {
        auto input = kr9cli::openAudio ([&bytes] { return std::make_unique<juce::MemoryInputStream> (bytes, false); }, "'input'");

        require (input->numChannels == 1 || input->numChannels == 2);
        require (input->sampleRate >= kr9cli::lowestSampleRate && input->sampleRate <= kr9cli::highestSampleRate);
        require (input->length > 0);

        constexpr int blockSize = 4096, renderedFrames = 2048;
        juce::AudioBuffer<float> block (input->numChannels, blockSize);
        Kr9Channel channels[2];

        for (int ch = 0; ch < input->numChannels; ++ch)
            channels[ch].prepare (input->sampleRate, ch);

        // Exactly the length found when opening, as the render reads it.
        juce::int64 total = 0;

        for (int got; (got = input->read (block, blockSize)) > 0;)
        {
            require (got <= blockSize);

            for (int ch = 0; ch < input->numChannels && total < renderedFrames; ++ch)
                channels[ch].processBlock (block.getWritePointer (ch), juce::jmin (got, renderedFrames), 0.5f, 0.6f, 0.5f, (float) input->sampleRate);

            total += got;
            require (total <= input->length);
        }

        require (total == input->length);
    }
    catch (const kr9cli::Failure&)
    {
    }

    return 0;
}
