#include "Decoders.h"

#include "StallGuard.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace kr9cli
{
namespace
{
// Passes everything through to the file's stream, but once armed stops the
// run when the reader keeps asking for bytes it never gets: the framework's
// readers loop on a read that returns nothing. It also notes where the last
// read started, which shows where the reader keeps its samples.
class GuardedStream : public juce::InputStream
{
public:
    GuardedStream (std::unique_ptr<juce::InputStream> file, const juce::String& shownName)
        : source (std::move (file)), guard (shownName) {}

    void arm() noexcept { armed = true; }

    // Chunks the reader must not parse: their tags read as "skip", a tag it
    // passes over.
    void hideChunksAt (std::vector<juce::int64> tagPositions) { hidden = std::move (tagPositions); }
    juce::int64 lastReadStart() const noexcept { return readStart; }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    int read (void* destination, int numBytes) override
    {
        readStart = source->getPosition();
        const int got = source->read (destination, numBytes);

        for (const auto tag : hidden)
            for (int i = 0; i < 4; ++i)
                if (tag + i >= readStart && tag + i < readStart + got)
                    static_cast<char*> (destination)[tag + i - readStart] = "skip"[i];

        if (armed)
            guard.step (got > 0);

        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    StallGuard guard;
    std::vector<juce::int64> hidden;
    bool armed = false;
    juce::int64 readStart = -1;
};

class UncompressedInput : public AudioInput
{
public:
    UncompressedInput (std::unique_ptr<juce::AudioFormatReader> opened, const juce::String& shownName)
        : reader (std::move (opened)), name (shownName)
    {
        sampleRate = reader->sampleRate;
        // Both formats store the count in 16 bits, which the readers widen
        // with its sign: this is the header's own figure.
        numChannels = (int) (reader->numChannels & 0xffff);
    }

    int read (juce::AudioBuffer<float>& block, int numSamples) override
    {
        const int count = (int) juce::jmin<juce::int64> (numSamples, length - position);

        if (count <= 0)
            return 0;

        if (! reader->read (&block, 0, count, position, true, true))
            throw Failure (("reading " + name + " failed").toStdString());

        position += count;
        return count;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String name;
    juce::int64 position = 0;
};

bool isOneOf (const char* tag, std::initializer_list<const char*> tags)
{
    for (auto* candidate : tags)
        if (std::memcmp (tag, candidate, 4) == 0)
            return true;

    return false;
}

// Walks a WAV or AIFF file's chunks before the framework's reader sees them
// and throws Failure for what that reader would spend time or memory on by
// what a header claims rather than what the file holds:
// - a WAV format chunk with more than two channels: the reader lays out a
//   speaker for each, stepping past the speakers it knows (undefined
//   behaviour), in time growing with the square of the count;
// - an AIFF marker or comment chunk claiming more entries than its bytes
//   hold: every claimed entry (up to 65535 a chunk) becomes named values,
//   seconds for ten bytes, hours for a few hundred such chunks;
// - a metadata chunk the reader loads whole, claiming more bytes than the
//   file has left: it allocates the claim (gigabytes), and a WAV LIST chunk
//   that runs past the end makes it loop for ever on reads that return nothing.
// The audio chunk itself may claim too much: kr9 renders what is there.
// Returns where chunks start that the reader must not parse, as kr9 needs
// nothing from them and the framework's parsers of them read past their
// buffers: AIFF category ('cate') chunks and WAV XML ('iXML', 'axml') chunks.
std::vector<juce::int64> checkChunks (juce::InputStream& stream, const juce::String& shownName)
{
    std::vector<juce::int64> hidden;
    char tag[5] {};
    stream.setPosition (0);

    if (stream.read (tag, 4) != 4)
        return hidden;

    const bool wav = isOneOf (tag, { "RIFF", "RF64" });

    if (! wav && ! isOneOf (tag, { "FORM" }))
        return hidden;

    const auto fail = [&] (const juce::String& problem) { throw Failure ((shownName + " " + problem + "; the file is damaged").toStdString()); };
    const auto end = stream.getTotalLength();
    stream.setPosition (12);

    // Every step moves at least the 8 bytes of a chunk header.
    for (auto position = stream.getPosition(); position + 8 <= end; position = stream.getPosition())
    {
        if (stream.read (tag, 4) != 4)
            break;

        const auto size = (juce::int64) (juce::uint32) (wav ? stream.readInt() : stream.readIntBigEndian());
        const auto remaining = end - position - 8;
        const auto shownTag = "'" + juce::String (juce::CharPointer_ASCII (tag)).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ") + "'";

        if (size > remaining
            && isOneOf (tag, wav ? std::initializer_list<const char*> { "LIST", "bext", "smpl", "inst", "INST", "cue ", "acid", "Trkn", "axml", "iXML" }
                                 : std::initializer_list<const char*> { "INST", "MARK", "COMT", "basc", "cate" }))
            fail ("has a " + shownTag + " chunk claiming " + juce::String (size) + " bytes where " + juce::String (remaining) + " remain");

        if (wav && isOneOf (tag, { "fmt " }))
        {
            stream.skipNextBytes (2);
            const int channels = (juce::uint16) stream.readShort();

            if (channels > 2)
                throw Failure ((shownName + " has " + juce::String (channels) + " channels; kr9 renders mono or stereo files only").toStdString());
        }

        if (! wav && isOneOf (tag, { "MARK", "COMT" }))
        {
            // The smallest marker or comment takes 8 bytes after the count.
            const int count = (juce::uint16) stream.readShortBigEndian();

            if ((juce::int64) count * 8 > size - 2)
                fail ("has a " + juce::String (isOneOf (tag, { "MARK" }) ? "marker" : "comment") + " chunk claiming " + juce::String (count)
                      + " entries in " + juce::String (size) + " bytes");
        }

        if (wav ? isOneOf (tag, { "iXML", "axml" }) : isOneOf (tag, { "cate" }))
            hidden.push_back (position);

        // Chunks start on even bytes, as the readers step.
        const auto chunkEnd = position + 8 + size;
        stream.setPosition (chunkEnd + (chunkEnd & 1));
    }

    return hidden;
}

bool isPossibleDepth (const juce::AudioFormatReader& reader)
{
    if (reader.usesFloatingPointData)
        return reader.bitsPerSample == 32;

    return reader.bitsPerSample == 8 || reader.bitsPerSample == 16 || reader.bitsPerSample == 24 || reader.bitsPerSample == 32;
}
} // namespace

std::unique_ptr<AudioInput> openUncompressed (std::unique_ptr<juce::InputStream> stream, const juce::String& shownName)
{
    auto hidden = checkChunks (*stream, shownName);
    stream->setPosition (0);
    auto guarded = std::make_unique<GuardedStream> (std::move (stream), shownName);
    guarded->hideChunksAt (std::move (hidden));
    auto* guard = guarded.get();

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (guarded)));

    if (reader == nullptr)
        return nullptr;

    // Checked before any sample is read: the readers divide by the frame size
    // and step through their data in pieces of it, so a depth no file of
    // theirs can have makes them crash or never finish. (The depth, like the
    // channel count, is a 16-bit field the readers widen with its sign.)
    if (! isPossibleDepth (*reader))
        throw Failure ((shownName + " claims " + juce::String (reader->bitsPerSample & 0xffff) + (reader->usesFloatingPointData ? "-bit float" : "-bit")
                        + " samples, impossible in " + reader->getFormatName().upToFirstOccurrenceOf (" file", false, true)
                        + "; the file is damaged")
                           .toStdString());

    if (reader->numChannels != 1 && reader->numChannels != 2)
        return std::make_unique<UncompressedInput> (std::move (reader), shownName); // refused by the caller, with its count

    const auto claimed = reader->lengthInSamples;
    const auto bytesPerFrame = (juce::int64) reader->numChannels * reader->bitsPerSample / 8;
    juce::int64 real = 0;
    guard->arm();

    if (claimed > 0)
    {
        // The reader seeks to its samples and reads from there, so the first
        // read of frame 0 gives where they start; the frames that fit in the
        // bytes after it are all the file holds, whatever the header says.
        juce::AudioBuffer<float> probe ((int) reader->numChannels, 1);
        reader->read (&probe, 0, 1, 0, true, true);
        const auto dataStart = juce::jmax<juce::int64> (0, guard->lastReadStart());
        real = juce::jlimit<juce::int64> (0, claimed, (guard->getTotalLength() - dataStart) / bytesPerFrame);
    }

    auto input = std::make_unique<UncompressedInput> (std::move (reader), shownName);
    input->length = real;

    if (real > 0 && real < claimed)
        input->warning = shownName + " claims " + juce::String (claimed) + " frames but holds only " + juce::String (real) + "; rendering those";

    return input;
}
} // namespace kr9cli
