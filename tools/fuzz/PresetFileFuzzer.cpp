// libFuzzer target for the VST3 preset file's reader, over plain bytes as kr9
// and the app hand it a file: whatever it reads must write back to a file
// that reads the same, and the values a state it finds holds are read as kr9
// reads them.
#include "PresetValues.h"
#include "VstPresetFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;

    const auto reading = kr9::readVstPreset (data, size);
    if (! reading.preset.has_value())
    {
        if (reading.problem.empty() || reading.problem.find ('\n') != std::string::npos)
        {
            std::fprintf (stderr, "a refusal without its one line: '%s'\n", reading.problem.c_str());
            std::abort();
        }
        return 0;
    }

    const auto& preset = *reading.preset;
    const auto rewritten = kr9::writeVstPreset (preset.componentState, preset.name);
    const auto again = kr9::readVstPreset (rewritten.data(), rewritten.size());
    if (! again.preset.has_value() || again.preset->componentState != preset.componentState || again.preset->name != preset.name)
    {
        std::fprintf (stderr, "a preset read does not read the same once written back: %s\n", again.problem.c_str());
        std::abort();
    }

    kr9::presetValuesFromState (preset.componentState.data(), preset.componentState.size());
    return 0;
}
