// The VST3 preset file's reader and writer, over bytes, and the factory
// presets' files the build wrote from the table.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "PresetFiles.h"
#include "PresetValues.h"
#include "VstPresetFile.h"

#include <cstring>
#include <functional>

using kr9::readVstPreset;
using kr9::writeVstPreset;
using kr9presettest::bytesOf;

namespace
{
using Bytes = std::vector<unsigned char>;

// Starts with the mark JUCE puts before XML stored as binary, but no XML follows. The file reader
// and writer must carry it unread, while presetValuesFromState must refuse it.
Bytes someState() { return { 'V', 'C', '2', '!', 0, 1, 2, 3, 0xff }; }

// Overwrites count bytes in place, lowest first: value 2 with count 4 becomes 02 00 00 00. The
// file must already reach at + count, as nothing here grows it.
void putLittleEndian (Bytes& file, size_t at, std::uint64_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        file[at + i] = (unsigned char) (value >> (8 * i));
}

// Where the chunk list starts, as the header says.
size_t listOffset (const Bytes& file)
{
    // The offset is stored lowest byte first, so the loop runs from byte 47 down to byte 40 and
    // shifts each one in. Bytes 10 01 and six zeros, in hex, give 0x110, which is 272. The test
    // i-- > 0 ends the loop before the unsigned index can wrap.
    std::uint64_t value = 0;
    for (size_t i = 8; i-- > 0;)
        value = (value << 8) | file[40 + i];
    return (size_t) value;
}

// One way to spoil a well-formed file: apply edits the bytes in place, and problemHas is a part of
// the message the reader must then give.
struct Damage
{
    const char* name;
    std::function<void (Bytes&)> apply;
    const char* problemHas;
};

// Offsets follow the VST3 layout: magic at 0, version at 4, class ID at 8, list offset at 40. The
// list has its ID, a count at +4 and entries from +8, each with a 4-byte ID, an 8-byte offset and
// an 8-byte size, so +8 + 12 is the first entry's size. ChunkSizeWraps catches a bounds check that
// adds: offset 48 plus the largest 64-bit size wraps to 47, which would look like an end inside
// the file.
const Damage damages[] {
    { "Empty", [] (Bytes& file) { file.clear(); }, "not a VST3 preset file" },
    { "OtherMagic", [] (Bytes& file) { file[3] = '2'; }, "not a VST3 preset file" },
    { "HeaderCut", [] (Bytes& file) { file.resize (30); }, "cut short" },
    { "LaterVersion", [] (Bytes& file) { putLittleEndian (file, 4, 2, 4); }, "later format (version 2)" },
    { "VersionZero", [] (Bytes& file) { putLittleEndian (file, 4, 0, 4); }, "damaged" },
    { "OtherPlugin", [] (Bytes& file) { file[8] = 'B'; }, "for another plug-in (class BBCDEF01" },
    { "UnprintableClass", [] (Bytes& file) { file[9] = 0; }, "class A\\x00CDEF01" },
    { "ListPastTheEnd", [] (Bytes& file) { putLittleEndian (file, 40, file.size() + 10, 8); }, "chunk list is missing" },
    { "ListOffsetHuge", [] (Bytes& file) { putLittleEndian (file, 40, ~std::uint64_t(), 8); }, "chunk list is missing" },
    { "NoListThere", [] (Bytes& file) { file[listOffset (file)] = 'X'; }, "no chunk list where" },
    { "CountTooLarge", [] (Bytes& file) { putLittleEndian (file, listOffset (file) + 4, 4, 4); }, "incomplete" },
    { "CountNegative", [] (Bytes& file) { putLittleEndian (file, listOffset (file) + 4, 0xffffffff, 4); }, "incomplete" },
    { "ChunkPastTheEnd", [] (Bytes& file) { putLittleEndian (file, listOffset (file) + 8 + 12, file.size(), 8); }, "past its end" },
    { "ChunkSizeWraps", [] (Bytes& file) { putLittleEndian (file, listOffset (file) + 8 + 12, ~std::uint64_t(), 8); }, "past its end" },
    { "NoStateChunk", [] (Bytes& file) { file[listOffset (file) + 8] = 'X'; }, "holds no state" },
};

class DamagedPresetFile : public ::testing::TestWithParam<Damage> {};
} // namespace

TEST (VstPresetFile, ReadsBackWhatItWrites)
{
    // Besides a plain name, the cases are an empty one and one with the characters XML has to
    // escape, which must come back unescaped.
    for (const std::string name : { "Small Room", "", "A & B <\"quoted\">" })
    {
        // The pointer and the size come from two separate calls, so this relies on the writer
        // giving the same bytes for the same input. Both temporaries last until the whole
        // expression ends.
        const auto reading = readVstPreset (writeVstPreset (someState(), name).data(), writeVstPreset (someState(), name).size());
        ASSERT_TRUE (reading.preset.has_value()) << reading.problem;
        EXPECT_EQ (reading.preset->componentState, someState());
        EXPECT_EQ (reading.preset->name, name);
    }
}

TEST (VstPresetFile, ReadsTheFrameworksOwnPresets)
{
    // What a VST3 host wrote through the framework's client: the state with
    // the client's trailer, an empty controller chunk and no name.
    const auto file = bytesOf (juce::File (KR9_STATE_FIXTURES).getChildFile ("long-dark.vstpreset"));
    const auto reading = readVstPreset (file.data(), file.size());
    ASSERT_TRUE (reading.preset.has_value()) << reading.problem;
    EXPECT_EQ (reading.preset->name, "");
    const auto values = kr9::presetValuesFromState (reading.preset->componentState.data(), reading.preset->componentState.size());
    ASSERT_TRUE (values.has_value());
    // The fallback of -1 lies outside the controls' range, so a missing value fails the comparison
    // instead of an empty optional being read.
    EXPECT_FLOAT_EQ (values->decay.value_or (-1.0f), 0.93f);
    EXPECT_FLOAT_EQ (values->tone.value_or (-1.0f), 0.12f);
}

TEST_P (DamagedPresetFile, IsRefusedWithOneLine)
{
    // Each case damages its own new file, so no damage carries over to the next.
    auto file = writeVstPreset (someState(), "Small Room");
    GetParam().apply (file);
    const auto reading = readVstPreset (file.data(), file.size());
    EXPECT_FALSE (reading.preset.has_value());
    EXPECT_NE (reading.problem.find (GetParam().problemHas), std::string::npos) << reading.problem;
    EXPECT_EQ (reading.problem.find ('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P (Cases, DamagedPresetFile, ::testing::ValuesIn (damages),
                          [] (const auto& entry) { return std::string (entry.param.name); });

// Runs from no bytes to one short of the whole file, so losing even the last byte must be noticed,
// wherever the cut falls.
TEST (VstPresetFile, EveryTruncationIsRefused)
{
    const auto file = writeVstPreset (someState(), "Small Room");
    for (size_t length = 0; length < file.size(); ++length)
        EXPECT_FALSE (readVstPreset (file.data(), length).preset.has_value()) << length << " bytes";
}

// A suite of its own, since a GoogleTest fixture takes one parameter type and DamagedPresetFile
// takes Damage.
class FactoryPresetFile : public ::testing::TestWithParam<kr9::FactoryPreset> {};

// The build writes the files from CMake; they must be what this reader and
// writer make of the same state and name, and hold the table's values.
TEST_P (FactoryPresetFile, HoldsTheTablesValuesAndName)
{
    const auto& preset = GetParam();
    const auto file = bytesOf (kr9presettest::vst3PresetFile (preset));
    const auto reading = readVstPreset (file.data(), file.size());
    ASSERT_TRUE (reading.preset.has_value()) << reading.problem;
    EXPECT_EQ (reading.preset->name, preset.name);
    // Writing the state that was read must give the same file byte for byte, so a change to the
    // writer's layout fails here until the build's files match it again.
    EXPECT_EQ (writeVstPreset (reading.preset->componentState, preset.name), file);

    const auto values = kr9::presetValuesFromState (reading.preset->componentState.data(), reading.preset->componentState.size());
    ASSERT_TRUE (values.has_value());
    // Compares an optional with a float: an absent value is unequal to any number, so this also
    // checks that the control is there. The match is exact, with no tolerance.
    EXPECT_EQ (values->decay, preset.decay);
    EXPECT_EQ (values->tone, preset.tone);
    EXPECT_EQ (values->level, preset.level);
    EXPECT_EQ (values->bypass, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Table, FactoryPresetFile, ::testing::ValuesIn (kr9::factoryPresets), presetCaseName);

TEST (PresetValues, ComeOnlyFromAStateOfTheseParameters)
{
    // Well-formed XML in JUCE's binary wrapping, so only its root tag can be the reason for
    // refusing it.
    juce::MemoryBlock other;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER"), other);
    juce::MemoryBlock partial;
    // Tone is there but not a number, level is above 1, and decay is not mentioned at all. One
    // unusable or absent control must not cost the others their values.
    auto document = juce::parseXML ("<PARAMS><PARAM id=\"tone\" value=\"nan\"/><PARAM id=\"level\" value=\"1.7\"/></PARAMS>");
    juce::AudioProcessor::copyXmlToBinary (*document, partial);

    EXPECT_FALSE (kr9::presetValuesFromState (other.getData(), other.getSize()).has_value());
    EXPECT_FALSE (kr9::presetValuesFromState (someState().data(), someState().size()).has_value());

    // Out of range is left for the plug-in to clamp; not a number is left out.
    const auto values = kr9::presetValuesFromState (partial.getData(), partial.getSize());
    ASSERT_TRUE (values.has_value());
    EXPECT_FALSE (values->tone.has_value());
    EXPECT_FALSE (values->decay.has_value());
    EXPECT_EQ (values->level, 1.7f);
}
