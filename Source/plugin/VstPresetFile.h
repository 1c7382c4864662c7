#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Steinberg's VST3 preset file (.vstpreset), read and written over plain
// bytes: what VST3 hosts keep as presets of this plug-in, the factory presets'
// files, and what the app saves and opens.
//
// Layout: "VST3", the format version (32-bit, little-endian, 1), the
// processor's class ID as 32 ASCII hex digits, the chunk list's offset
// (64-bit); then the chunks; then the list: "List", a 32-bit count, and per
// chunk its four-letter ID, offset and size (64-bit each). "Comp" holds the
// processor's state (what the framework's VST3 client gives the host: the
// processor's own bytes, perhaps with the client's trailer behind them),
// "Cont" the controller's, "Info" the meta-information XML with the name.
namespace kr9
{
// The processor class this plug-in's presets are for.
inline constexpr char vst3ComponentClassId[] = "ABCDEF019182FAEB5175656C4B723930";

struct VstPreset
{
    std::vector<unsigned char> componentState;
    std::string name; // from the meta-information; empty when there is none
};

struct VstPresetReading
{
    std::optional<VstPreset> preset;
    std::string problem; // when there is no preset: why, as one line
};

// Refuses a file that is not a preset, is cut short or damaged, is of a
// later format version, or is for another plug-in.
VstPresetReading readVstPreset (const unsigned char* data, size_t size);

// The file for this state and name (an empty "Cont" chunk, as the framework
// writes, and the meta-information the factory presets' files have).
std::vector<unsigned char> writeVstPreset (const std::vector<unsigned char>& componentState, const std::string& name);
} // namespace kr9
