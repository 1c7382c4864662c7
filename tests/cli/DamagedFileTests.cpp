#include "CliFixture.h"

#include <functional>

// Files with damaged headers or cut short, in every format kr9 reads: each
// ends in a one-line refusal or a render of the audio the file really holds,
// never in a hang or an output sized by what a header claims.
namespace kr9clitest
{
namespace
{
using Bytes = std::vector<unsigned char>;

constexpr int cleanFrames = 12000;
// Ogg Vorbis needs more to fill more than one page.
int framesOf (const juce::String& format) { return format == "ogg" ? 96000 : cleanFrames; }
// A decoder may hand out the rest of its last block where a header no longer
// says where the audio stops.
int paddingOf (const juce::String& format) { return format == "ogg" ? 2048 : 0; }
constexpr double rate = 48000.0;
constexpr int tailFrames = 4800; // --tail 0.1
// A hang is caught here; a render of this size takes a fraction of it.
constexpr double timeLimitSeconds = 10.0;

size_t find (const Bytes& bytes, const char* tag, size_t from = 0)
{
    const std::string text (bytes.begin(), bytes.end());
    const auto at = text.find (tag, from);
    EXPECT_NE (at, std::string::npos) << "no " << tag;
    return at == std::string::npos ? 0 : at;
}

void put (Bytes& bytes, size_t at, uint64_t value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i)
        bytes[at + (size_t) i] = (unsigned char) (value >> (8 * (bigEndian ? size - 1 - i : i)));
}

// WAV fields, little-endian, counted from the chunk tags.
void wavFormat (Bytes& b, int offset, uint64_t value, int size) { put (b, find (b, "fmt ") + 8 + (size_t) offset, value, size, false); }
void wavDataSize (Bytes& b, uint64_t value) { put (b, find (b, "data") + 4, value, 4, false); }
size_t wavDataStart (const Bytes& b) { return find (b, "data") + 8; }

// AIFF COMM fields, big-endian: channels 0, frames 2, bits 6, rate 8 (80-bit).
void aiffCommon (Bytes& b, int offset, uint64_t value, int size) { put (b, find (b, "COMM") + 8 + (size_t) offset, value, size, true); }
size_t aiffDataStart (const Bytes& b) { return find (b, "SSND") + 16; }

// Appends a chunk whose header claims `size` bytes, followed by `body`, and
// counts it in the file's length.
void appendChunk (Bytes& b, const char* type, uint32_t size, const std::string& body, bool bigEndian)
{
    b.insert (b.end(), type, type + 4);
    b.resize (b.size() + 4);
    put (b, b.size() - 4, size, 4, bigEndian);
    b.insert (b.end(), body.begin(), body.end());
    put (b, 4, b.size() - 8, 4, bigEndian);
}

// Puts `count` chunks of the type before the sound, each claiming 65535
// entries in its 2 bytes.
void insertAiffChunks (Bytes& b, const char* type, int count)
{
    Bytes chunk (type, type + 4);
    chunk.insert (chunk.end(), { 0, 0, 0, 2, 0xff, 0xff });
    const auto at = (std::ptrdiff_t) find (b, "SSND");

    for (int i = 0; i < count; ++i)
        b.insert (b.begin() + at, chunk.begin(), chunk.end());

    put (b, 4, b.size() - 8, 4, true);
}

// FLAC STREAMINFO, from byte 18: rate (20 bits), channels - 1 (3), bits - 1 (5), total samples (36).
void flacStreamInfo (Bytes& b, int shift, int width, uint64_t value)
{
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = (word << 8) | b[18 + (size_t) i];

    const uint64_t mask = ((uint64_t (1) << width) - 1) << shift;
    word = (word & ~mask) | ((value << shift) & mask);
    put (b, 18, word, 8, true);
}
void flacTotal (Bytes& b, uint64_t v) { flacStreamInfo (b, 0, 36, v); }
void flacBits (Bytes& b, uint64_t bits) { flacStreamInfo (b, 36, 5, bits - 1); }
void flacChannels (Bytes& b, uint64_t channels) { flacStreamInfo (b, 41, 3, channels - 1); }
void flacRate (Bytes& b, uint64_t hz) { flacStreamInfo (b, 44, 20, hz); }

// Ogg pages carry a checksum; a changed header field only reaches the decoder
// when the page's sum is made again.
void resumOggPage (Bytes& b, size_t page)
{
    const size_t segments = b[page + 26];
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        length += b[page + 27 + i];

    put (b, page + 22, 0, 4, false);
    uint32_t crc = 0;
    for (size_t i = page; i < page + length; ++i)
    {
        crc ^= (uint32_t) b[i] << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    put (b, page + 22, crc, 4, false);
}

size_t lastOggPage (const Bytes& b)
{
    const std::string text (b.begin(), b.end());
    return text.rfind ("OggS");
}

// The first two pages hold the stream's headers; audio starts on the third.
size_t firstAudioPage (const Bytes& b)
{
    return find (b, "OggS", find (b, "OggS", 1) + 1);
}

void oggLastGranule (Bytes& b, uint64_t value)
{
    const auto page = lastOggPage (b);
    put (b, page + 6, value, 8, false);
    resumOggPage (b, page);
}

void oggRate (Bytes& b, uint64_t hz)
{
    const auto header = find (b, "\x01vorbis");
    put (b, header + 12, hz, 4, false);
    resumOggPage (b, 0);
}

void cutTo (Bytes& b, size_t size) { b.resize (std::min (size, b.size())); }

enum class Outcome
{
    refused,       // exit 1 with the message
    allFrames,     // every frame of the clean file
    halfTheFrames, // the first half, exactly
    someFrames     // the frames before the cut: at least one, at most all
};

struct DamageCase
{
    const char* name;
    const char* format;
    std::function<void (Bytes&)> damage;
    Outcome outcome;
    // The refusal for `refused`; otherwise the warning expected, "" for none.
    const char* message;
};

void PrintTo (const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase damageCases[] {
    // WAV: 16-bit stereo; fmt holds channels at 2, rate at 4, bits at 14.
    { "WavDataSizeBeyondFile", "wav", [] (Bytes& b) { wavDataSize (b, cleanFrames * 4 * 100); }, Outcome::allFrames, "claims 1200000 frames but holds only 12000" },
    { "WavDataSizeMaximal", "wav", [] (Bytes& b) { wavDataSize (b, 0xffffffff); }, Outcome::allFrames, "but holds only 12000" },
    { "WavDataSizeZero", "wav", [] (Bytes& b) { wavDataSize (b, 0); }, Outcome::refused, "holds no audio samples" },
    { "WavRiffSizeMaximal", "wav", [] (Bytes& b) { put (b, 4, 0xffffffff, 4, false); }, Outcome::allFrames, "" },
    { "WavDataCutShort", "wav", [] (Bytes& b) { cutTo (b, wavDataStart (b) + cleanFrames / 2 * 4 + 3); }, Outcome::halfTheFrames, "claims 12000 frames but holds only 6000" },
    { "WavNoData", "wav", [] (Bytes& b) { cutTo (b, wavDataStart (b)); }, Outcome::refused, "holds no audio samples" },
    { "WavTwelveBits", "wav", [] (Bytes& b) { wavFormat (b, 14, 12, 2); }, Outcome::refused, "claims 12-bit samples, impossible in WAV" },
    { "WavZeroBits", "wav", [] (Bytes& b) { wavFormat (b, 14, 0, 2); }, Outcome::refused, "not audio in a known format" },
    // The framework's reader takes the depth from the byte rate instead.
    { "WavMaximalBits", "wav", [] (Bytes& b) { wavFormat (b, 14, 0xffff, 2); }, Outcome::allFrames, "" },
    { "WavRateZero", "wav", [] (Bytes& b) { wavFormat (b, 4, 0, 4); }, Outcome::refused, "not audio in a known format" },
    { "WavRateTooLow", "wav", [] (Bytes& b) { wavFormat (b, 4, 8, 4); }, Outcome::refused, "unusable sample rate (8 Hz)" },
    { "WavRateMaximal", "wav", [] (Bytes& b) { wavFormat (b, 4, 0xffffffff, 4); }, Outcome::refused, "not audio in a known format" },
    // The framework's reader would loop for ever on the reads past the end.
    { "WavListChunkBeyondFile", "wav", [] (Bytes& b) { appendChunk (b, "LIST", 0x7ffffff0, "adtl", false); }, Outcome::refused, "'LIST' chunk claiming 2147483632 bytes where 4 remain" },
    { "WavChannelsMaximal", "wav", [] (Bytes& b) { wavFormat (b, 2, 0xffff, 2); }, Outcome::refused, "has 65535 channels" },

    // AIFF: 16-bit stereo.
    { "AiffFramesBeyondData", "aiff", [] (Bytes& b) { aiffCommon (b, 2, 0x7fffffff, 4); }, Outcome::allFrames, "but holds only 12000" },
    { "AiffSoundSizeMaximal", "aiff", [] (Bytes& b) { put (b, find (b, "SSND") + 4, 0xffffffff, 4, true); }, Outcome::allFrames, "" },
    { "AiffFramesZero", "aiff", [] (Bytes& b) { aiffCommon (b, 2, 0, 4); }, Outcome::refused, "holds no audio samples" },
    { "AiffDataCutShort", "aiff", [] (Bytes& b) { cutTo (b, aiffDataStart (b) + cleanFrames / 2 * 4 + 1); }, Outcome::halfTheFrames, "claims 12000 frames but holds only 6000" },
    // The framework's reader steps through its data a frame size at a time:
    // with frames this large the step is zero and it would never finish.
    { "AiffMaximalBits", "aiff", [] (Bytes& b) { aiffCommon (b, 6, 0xffff, 2); }, Outcome::refused, "-bit samples, impossible in AIFF" },
    { "AiffFourBits", "aiff", [] (Bytes& b) { aiffCommon (b, 6, 4, 2); }, Outcome::refused, "claims 4-bit samples, impossible in AIFF" },
    { "AiffRateTwoHertz", "aiff", [] (Bytes& b) { aiffCommon (b, 8, 0x40008000, 4); }, Outcome::refused, "unusable sample rate (2 Hz)" },
    { "AiffRateExponentMaximal", "aiff", [] (Bytes& b) { aiffCommon (b, 8, 0x7fff, 2); }, Outcome::refused, "not audio in a known format" },

    // The framework's reader would make 65535 named values of each such chunk.
    { "AiffMarkersBeyondChunk", "aiff", [] (Bytes& b) { insertAiffChunks (b, "MARK", 200); }, Outcome::refused, "marker chunk claiming 65535 entries in 2 bytes" },
    { "AiffCommentsBeyondChunk", "aiff", [] (Bytes& b) { insertAiffChunks (b, "COMT", 1); }, Outcome::refused, "comment chunk claiming 65535 entries in 2 bytes" },

    // The framework's reader would allocate the claim.
    { "AiffInstrumentChunkBeyondFile", "aiff", [] (Bytes& b) { appendChunk (b, "INST", 0xfffffff0, "", true); }, Outcome::refused, "'INST' chunk claiming 4294967280 bytes where 0 remain" },

    // FLAC: 16-bit stereo.
    { "FlacTotalMaximal", "flac", [] (Bytes& b) { flacTotal (b, (uint64_t (1) << 36) - 1); }, Outcome::allFrames, "claims 68719476735 frames but decodes to 12000" },
    { "FlacTotalBelowData", "flac", [] (Bytes& b) { flacTotal (b, 100); }, Outcome::allFrames, "claims 100 frames but decodes to 12000" },
    { "FlacTotalUnknown", "flac", [] (Bytes& b) { flacTotal (b, 0); }, Outcome::allFrames, "" },
    { "FlacCutShort", "flac", [] (Bytes& b) { cutTo (b, b.size() * 2 / 3); }, Outcome::someFrames, "but decodes to" },
    { "FlacStreamHeaderOnly", "flac", [] (Bytes& b) { cutTo (b, 42); }, Outcome::refused, "holds no audio samples" },
    { "FlacOneBit", "flac", [] (Bytes& b) { flacBits (b, 1); }, Outcome::refused, "claims 1-bit samples, which FLAC cannot hold" },
    { "FlacEightChannels", "flac", [] (Bytes& b) { flacChannels (b, 8); }, Outcome::refused, "has 8 channels" },
    { "FlacRateZero", "flac", [] (Bytes& b) { flacRate (b, 0); }, Outcome::refused, "unusable sample rate (0 Hz)" },
    { "FlacRateMaximal", "flac", [] (Bytes& b) { flacRate (b, 0xfffff); }, Outcome::refused, "unusable sample rate (1048575 Hz)" },

    // Ogg Vorbis.
    { "OggLastGranuleMaximal", "ogg", [] (Bytes& b) { oggLastGranule (b, 0x7fffffffffffffffull); }, Outcome::someFrames, "but decodes to" },
    { "OggLastPageCutShort", "ogg", [] (Bytes& b) { cutTo (b, lastOggPage (b) + 40); }, Outcome::someFrames, nullptr },
    { "OggRateOneHertz", "ogg", [] (Bytes& b) { oggRate (b, 1); }, Outcome::refused, "unusable sample rate (1 Hz)" },
    { "OggRateZero", "ogg", [] (Bytes& b) { oggRate (b, 0); }, Outcome::refused, "not Vorbis audio kr9 can decode" },
    { "OggHeadersOnly", "ogg", [] (Bytes& b) { cutTo (b, firstAudioPage (b)); }, Outcome::refused, "holds no audio samples" },

    { "EmptyFile", "wav", [] (Bytes& b) { b.clear(); }, Outcome::refused, "not audio in a known format" },
};

class DamagedFile : public CliTest, public ::testing::WithParamInterface<DamageCase>
{
};

// A quiet chord with an edge in it, so every frame carries something.
Audio cleanAudio (int frames)
{
    Audio audio = impulse (2, rate, frames, 10, 0.9f);

    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 20; i < (size_t) frames; ++i)
            audio.channels[ch][i] = 0.25f * std::sin (0.01f * (float) i * (float) (ch + 1)) + 0.1f * std::sin (0.13f * (float) i);

    return audio;
}

Bytes load (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return Bytes (static_cast<const unsigned char*> (block.getData()), static_cast<const unsigned char*> (block.getData()) + block.getSize());
}

TEST_P (DamagedFile, IsRefusedOrRenderedToItsRealEnd)
{
    const auto& c = GetParam();
    const auto name = juce::String ("in.") + c.format;
    const auto input = file (name);
    writeAudio (input, cleanAudio (framesOf (c.format)), c.format, 16);
    const auto clean = readAudio (input);
    ASSERT_TRUE (clean.has_value());

    auto bytes = load (input);
    c.damage (bytes);
    ASSERT_TRUE (input.deleteFile() && input.create());
    ASSERT_TRUE (input.appendData (bytes.data(), bytes.size()));

    const auto run = runKr9 ({ "render", path (name), path ("out.wav"), "--plugin", builtBundle(), "--tail", "0.1" }, {}, timeLimitSeconds);
    ASSERT_FALSE (run.timedOut) << "kr9 did not finish within " << timeLimitSeconds << " s";

    if (c.outcome == Outcome::refused)
    {
        EXPECT_EQ (run.exitCode, 1) << run.err;
        EXPECT_EQ (run.err.rfind ("kr9: ", 0), 0u) << run.err;
        EXPECT_EQ (std::count (run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE (run.err.find (c.message), std::string::npos) << run.err;
        EXPECT_EQ (listing(), (std::vector<std::string> { name.toStdString() }));
        return;
    }

    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (listing(), (std::vector<std::string> { name.toStdString(), "out.wav" }));

    if (c.message != nullptr && *c.message == 0)
    {
        EXPECT_EQ (run.err, "");
    }
    else if (c.message != nullptr)
    {
        EXPECT_EQ (run.err.rfind ("kr9: warning: '" + path (name) + "'", 0), 0u) << run.err;
        EXPECT_NE (run.err.find (c.message), std::string::npos) << run.err;
    }

    // Never more than the audio in the file plus the tail, header aside.
    const auto out = file ("out.wav");
    const auto realAudio = clean->length() + paddingOf (c.format);
    EXPECT_LE (out.getSize(), 1024 + (realAudio + tailFrames) * 2 * (juce::int64) sizeof (float));

    const auto wet = readAudio (out);
    ASSERT_TRUE (wet.has_value());
    const auto rendered = wet->length() - tailFrames;

    if (c.outcome == Outcome::allFrames)
        EXPECT_EQ (rendered, clean->length());
    else if (c.outcome == Outcome::halfTheFrames)
        EXPECT_EQ (rendered, clean->length() / 2);
    else
        EXPECT_TRUE (rendered > 0 && rendered <= realAudio) << rendered << " frames rendered";

    // What was rendered is the file's own audio up to where it ends.
    if (juce::String (c.format) != "ogg" && rendered > 0)
    {
        Audio dry = *clean;
        for (auto& channel : dry.channels)
            channel.resize ((size_t) rendered);

        const auto expected = engineOutput (dry, {}, rendered + tailFrames);
        for (size_t ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (expected.channels[ch] == wet->channels[ch]) << "channel " << ch << " differs from the engine's output";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, DamagedFile, ::testing::ValuesIn (damageCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// Inputs the audio file fuzzer found, kept as they were found.
struct FoundCase
{
    const char* fixture;
    const char* refusal;
};

void PrintTo (const FoundCase& c, std::ostream* os) { *os << c.fixture; }

const FoundCase foundCases[] {
    // The framework's WAV reader would lay out this many speakers before any check.
    { "wav-extensible-13561-channels.wav", "has 13561 channels" },
    // The framework's AIFF reader would make 40606 comments of 158 bytes: a timeout.
    { "aiff-comments-beyond-chunk.aiff", "comment chunk claiming 40606 entries in 158 bytes" },
    // It would allocate the 2.2 GB the instrument chunk claims.
    { "aiff-instrument-chunk-beyond-file.aiff", "'INST' chunk claiming" },
    // Its first format chunk's channel mask does not match its count (undefined
    // behaviour in the framework's reader); its second claims 629 channels.
    { "wav-two-format-chunks.wav", "has 629 channels" },
    // The framework's parser of its category chunk read past its buffer; kr9
    // hides that chunk from the reader, which then finds no sound in the file.
    { "aiff-category-chunk-cut-short.aiff", "is not audio in a known format" },
    // Likewise the framework's XML parser with this WAV's iXML chunk.
    { "wav-xml-chunk-cut-short.wav", "is not audio in a known format" },
    // A chained Ogg file whose second link's headers are damaged: the decoder
    // refuses it, leaking a list of its own on the way (a leak of the library's,
    // which the fuzzers' leak checker is told of).
    { "ogg-second-link-headers-damaged.ogg", "is an Ogg file but not Vorbis audio kr9 can decode, or it is damaged" },
};

class FoundByFuzzing : public CliTest, public ::testing::WithParamInterface<FoundCase>
{
};

TEST_P (FoundByFuzzing, IsRefusedWithOneLine)
{
    const auto& c = GetParam();
    ASSERT_TRUE (juce::File (KR9_CLI_FIXTURES).getChildFile (c.fixture).copyFileTo (file (c.fixture)));

    const auto run = runKr9 ({ "render", path (c.fixture), path ("out.wav"), "--plugin", builtBundle(), "--tail", "0.1" }, {}, timeLimitSeconds);
    ASSERT_FALSE (run.timedOut) << "kr9 did not finish within " << timeLimitSeconds << " s";
    EXPECT_EQ (run.exitCode, 1) << run.err;
    EXPECT_EQ (std::count (run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE (run.err.find (c.refusal), std::string::npos) << run.err;
    EXPECT_EQ (listing(), (std::vector<std::string> { c.fixture }));
}

INSTANTIATE_TEST_SUITE_P (Fixtures, FoundByFuzzing, ::testing::ValuesIn (foundCases),
                          [] (const auto& testCase) { return juce::String (testCase.param.fixture).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789").toStdString(); });

} // namespace
} // namespace kr9clitest
