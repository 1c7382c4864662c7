/*
 * Decodes Ogg Vorbis through libvorbisfile, which reads, seeks and asks its position through
 * callbacks on a juce::InputStream. openOggVorbis looks at the first four bytes, rewinds and opens
 * the decoder; read then fills blocks until the stream ends. Input without the Ogg marker gives
 * null, while marked input that will not open throws.
 */
#include "Decoders.h"

#include "Kr9ExactlyEqual.h"
#include "StallGuard.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

namespace kr9cli
{
namespace
{
// Decodes packet by packet until the library reports the end of the stream.
class OggInput : public AudioInput
{
public:
    OggInput (std::unique_ptr<juce::InputStream> source, const juce::String& shownName)
        : stream (std::move (source)), name (shownName), guard (shownName) {}

    ~OggInput() override
    {
        if (opened)
            ov_clear (&file);
    }

    // False when the bytes are not Ogg Vorbis.
    bool open()
    {
        // The close callback is null because the stream belongs to this object. The library keeps
        // the this pointer for its callbacks, so the object must stay at one address once opened.
        const ov_callbacks callbacks { readBytes, seekTo, nullptr, tell };
        opened = ov_open_callbacks (this, &file, nullptr, 0, callbacks) == 0;

        if (! opened)
            return false;

        const auto* info = ov_info (&file, -1);
        sampleRate = (double) info->rate;
        numChannels = info->channels;
        // A stream that cannot seek, or an error from the library, gives a negative total, which
        // is stored as a length of 0.
        const auto total = ov_seekable (&file) ? ov_pcm_total (&file, -1) : -1;
        length = juce::jmax<juce::int64> (0, total);
        return true;
    }

    int read (juce::AudioBuffer<float>& block, int numSamples) override
    {
        int done = 0;

        while (done < numSamples)
        {
            float** pcm = nullptr;
            int section = 0;
            // One call may return fewer samples than asked: if 512 are wanted and 128 come, the
            // next pass asks for 384. The samples lie in the library's own memory and must be
            // copied before the next call.
            const long got = ov_read_float (&file, &pcm, numSamples - done, &section);

            if (got == 0)
                break;

            // A gap in the pages: the library has skipped it and goes on.
            if (got == OV_HOLE)
            {
                guard.step (false);
                continue;
            }

            if (got < 0)
                throw Failure ((name + " cannot be decoded as Ogg Vorbis; the file is damaged").toStdString());

            // Chained streams can change format at a new section, so the format is checked before
            // numChannels is used to index pcm.
            const auto* info = ov_info (&file, section);

            if (info == nullptr || info->channels != numChannels || ! kr9ExactlyEqual ((double) info->rate, sampleRate))
                throw Failure ((name + " changes its channel count or rate part-way through; kr9 renders one layout per file").toStdString());

            for (int ch = 0; ch < numChannels; ++ch)
                block.copyFrom (ch, done, pcm[ch], (int) got);

            done += (int) got;
            guard.step (true);
        }

        return done;
    }

private:
    static size_t readBytes (void* destination, size_t size, size_t count, void* self)
    {
        // The cap of 1 MiB keeps the size within an int; a short read is allowed. The result
        // counts whole items, so 10 bytes read as items of 4 return 2, and a failed read returns
        // 0.
        const auto wanted = (int) juce::jmin<size_t> (size * count, 1 << 20);
        const int got = static_cast<OggInput*> (self)->stream->read (destination, wanted);
        return size == 0 ? 0 : (size_t) juce::jmax (0, got) / size;
    }

    static int seekTo (void* self, ogg_int64_t offset, int whence)
    {
        auto& in = *static_cast<OggInput*> (self)->stream;
        const auto base = whence == SEEK_CUR ? in.getPosition() : whence == SEEK_END ? in.getTotalLength() : 0;
        return in.setPosition (base + offset) ? 0 : -1;
    }

    static long tell (void* self)
    {
        return (long) static_cast<OggInput*> (self)->stream->getPosition();
    }

    std::unique_ptr<juce::InputStream> stream;
    juce::String name;
    StallGuard guard;
    OggVorbis_File file {};
    bool opened = false;
};
} // namespace

std::unique_ptr<AudioInput> openOggVorbis (std::unique_ptr<juce::InputStream> stream, const juce::String& shownName)
{
    // Zeroed, so that input shorter than four bytes fails the comparison.
    char magic[4] {};
    stream->read (magic, 4);
    stream->setPosition (0);

    if (std::memcmp (magic, "OggS", 4) != 0)
        return nullptr;

    auto input = std::make_unique<OggInput> (std::move (stream), shownName);

    if (! input->open())
        throw Failure ((shownName + " is an Ogg file but not Vorbis audio kr9 can decode, or it is damaged").toStdString());

    return input;
}
} // namespace kr9cli
