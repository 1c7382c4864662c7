/*
 * Recognises a FLAC stream by its first bytes and decodes it with libFLAC into float frames.
 * `openFlac` builds a `FlacInput`, whose constructor reads the metadata at once, so the layout is
 * known before any audio. Each `read` then empties `pending` and, when that runs dry, lets the
 * decoder take one more step. The decoder answers through static callbacks that receive the object
 * as `self`: they fetch bytes, fill `pending`, or leave a reason in `problem`, which `read` throws
 * once control is back from the C library.
 */
#include "Decoders.h"

#include "Kr9ExactlyEqual.h"
#include "StallGuard.h"

#include <FLAC/stream_decoder.h>

#include <cstring>

namespace kr9cli
{
namespace
{
// Decodes frame by frame from the stream, straight through: the end of the
// stream, not the header's total, is where the audio ends.
class FlacInput : public AudioInput
{
public:
    FlacInput (std::unique_ptr<juce::InputStream> source, const juce::String& shownName)
        : stream (std::move (source)), name (shownName), guard (shownName)
    {
        decoder = FLAC__stream_decoder_new();

        // The three null pointers are the seek, tell and length callbacks; decoding only moves
        // forward and needs none of them.
        if (decoder == nullptr
            || FLAC__stream_decoder_init_stream (decoder, readBytes, nullptr, nullptr, nullptr, atEnd, takeFrame, takeStreamInfo, noteError, this)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            throw Failure ("cannot start the FLAC decoder");

        // Runs `takeStreamInfo` if the header is readable. The result shows in `foundStreamInfo`,
        // which `openFlac` checks.
        FLAC__stream_decoder_process_until_end_of_metadata (decoder);
    }

    ~FlacInput() override
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    bool foundStreamInfo() const noexcept { return hasStreamInfo; }
    unsigned int streamBits() const noexcept { return bitsPerSample; }
    juce::int64 claimedLength() const noexcept { return claimed; }

    // Returns fewer than `numSamples` only at the end of the stream. Decoded frames left over stay
    // in `pending` for the next call: a 4096-sample frame serves eight reads of 512.
    int read (juce::AudioBuffer<float>& block, int numSamples) override
    {
        int done = 0;

        while (done < numSamples)
        {
            if (pending.available() > 0)
            {
                done += pending.moveTo (block, done, numSamples - done);
                continue;
            }

            // Asked only once `pending` is empty, so the last decoded frame is still delivered.
            if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
                break;

            const auto before = consumed;
            const bool ok = FLAC__stream_decoder_process_single (decoder);

            // Comes before the test of `ok`, so that the precise reason from `takeFrame` wins over
            // the general message.
            if (! problem.isEmpty())
                throw Failure ((name + " " + problem).toStdString());

            if (! ok)
                throw Failure ((name + " cannot be decoded as FLAC").toStdString());

            // A step may yield no audio, for instance while damaged data is skipped. It counts as
            // progress if frames arrived or bytes were taken.
            guard.step (pending.available() > 0 || consumed != before);
        }

        return done;
    }

private:
    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
    {
        auto& me = *static_cast<FlacInput*> (self);
        // The cap keeps the size within the int that the stream's `read` takes; the decoder simply
        // asks again for more.
        const int wanted = (int) juce::jmin<size_t> (*bytes, 1 << 20);
        // A negative result is turned into 0 below, as it would otherwise become a huge `size_t`,
        // and is reported as the end of the stream.
        const int got = wanted > 0 ? me.stream->read (buffer, wanted) : 0;
        *bytes = (size_t) juce::jmax (0, got);
        me.consumed += *bytes;
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__bool atEnd (const FLAC__StreamDecoder*, void* self)
    {
        return static_cast<FlacInput*> (self)->stream->isExhausted();
    }

    static void takeStreamInfo (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
    {
        auto& me = *static_cast<FlacInput*> (self);

        // The first stream header counts; `takeFrame` compares every frame with it.
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || me.hasStreamInfo)
            return;

        const auto& info = metadata->data.stream_info;
        me.hasStreamInfo = true;
        me.sampleRate = (double) info.sample_rate;
        me.numChannels = (int) info.channels;
        me.bitsPerSample = info.bits_per_sample;
        me.claimed = (juce::int64) info.total_samples;
    }

    static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[], void* self)
    {
        auto& me = *static_cast<FlacInput*> (self);
        const auto& header = frame->header;

        // kr9 renders the layout it checked at the start; a stream that
        // changes it half-way is damaged.
        if ((int) header.channels != me.numChannels || (header.sample_rate != 0 && ! kr9ExactlyEqual ((double) header.sample_rate, me.sampleRate)))
        {
            me.problem = "changes its channel count or rate part-way through; the file is damaged";
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        // A frame header may leave the sample size at 0, in which case the stream header's figure
        // applies.
        const unsigned int bits = header.bits_per_sample != 0 ? header.bits_per_sample : me.bitsPerSample;

        // Also keeps the shift below within range.
        if (bits < 4 || bits > 32)
        {
            me.problem = "has frames of " + juce::String (bits) + "-bit samples, which FLAC cannot hold";
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        const int size = (int) header.blocksize;
        // Maps full scale to -1..1: for 16 bits the divisor is 32768, so -32768 becomes -1.0 and
        // 16384 becomes 0.5. The 64-bit one leaves room for the shift by 31 that 32-bit samples
        // need.
        const double scale = 1.0 / (double) (juce::int64 (1) << (bits - 1));
        // Old contents are not kept, which is fine because `read` decodes only when `pending` is
        // empty. The memory is reused where it is large enough.
        me.pending.frames.setSize (me.numChannels, size, false, false, true);

        for (int ch = 0; ch < me.numChannels; ++ch)
        {
            auto* out = me.pending.frames.getWritePointer (ch);

            for (int i = 0; i < size; ++i)
                out[i] = (float) (buffer[ch][i] * scale);
        }

        me.pending.used = 0;
        me.pending.size = size;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // Damaged frames are reported here and skipped by the decoder, which
    // then looks for the next one: what remains is rendered.
    static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    std::unique_ptr<juce::InputStream> stream;
    juce::String name, problem;
    StallGuard guard;
    FLAC__StreamDecoder* decoder = nullptr;
    PendingFrames pending;
    bool hasStreamInfo = false;
    unsigned int bitsPerSample = 0;
    juce::int64 claimed = 0;
    // Bytes handed to the decoder so far, compared before and after a step to detect progress.
    size_t consumed = 0;
};
} // namespace

std::unique_ptr<AudioInput> openFlac (std::unique_ptr<juce::InputStream> stream, const juce::String& shownName)
{
    // Zero-filled, so a file shorter than four bytes matches neither marker.
    char magic[4] {};
    stream->read (magic, 4);
    // The decoder must see the marker again, so the stream goes back to its start.
    stream->setPosition (0);

    // A FLAC stream starts with its marker, or with an ID3 tag before it.
    if (std::memcmp (magic, "fLaC", 4) != 0 && std::memcmp (magic, "ID3", 3) != 0)
        return nullptr;

    auto input = std::make_unique<FlacInput> (std::move (stream), shownName);

    if (! input->foundStreamInfo())
    {
        // An ID3 tag can also precede other formats, so without a stream header the file is taken
        // as not FLAC. With the FLAC marker itself, the same lack means damage.
        if (std::memcmp (magic, "fLaC", 4) != 0)
            return nullptr;

        throw Failure ((shownName + " is a FLAC file without a readable stream header; the file is damaged").toStdString());
    }

    if (input->streamBits() < 4 || input->streamBits() > 32)
        throw Failure ((shownName + " claims " + juce::String (input->streamBits()) + "-bit samples, which FLAC cannot hold").toStdString());

    input->length = input->claimedLength();
    return input;
}
} // namespace kr9cli
