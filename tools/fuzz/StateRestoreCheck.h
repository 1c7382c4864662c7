#pragma once

#include "Kr9ExactlyEqual.h"
#include "PluginProcessor.h"
#include "StateStore.h"
#include "StateTextCheck.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// What must hold after any blob is handed to setStateInformation, shared by the
// bounded fuzzing in the stress tests and the open-ended libFuzzer target.
namespace kr9fuzz
{
// Ends a fuzz target's run on a broken promise, saying which (libFuzzer keeps
// the input).
[[noreturn]] inline void fail (const char* check, const std::string& problem)
{
    std::fprintf (stderr, "%s check failed: %s\n", check, problem.c_str());
    std::abort();
}

inline juce::MemoryBlock savedState (Kr9Processor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

inline std::array<float, 4> rawValues (Kr9Processor& processor)
{
    std::array<float, 4> values {};
    const char* ids[] = { "decay", "tone", "level", "bypass" };
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.parameters.getRawParameterValue (ids[i])->load();
    return values;
}

inline bool sameValues (const std::array<float, 4>& a, const std::array<float, 4>& b)
{
    return std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}

inline std::string describe (const std::array<float, 4>& v)
{
    return "decay " + std::to_string (v[0]) + " tone " + std::to_string (v[1]) + " level " + std::to_string (v[2])
           + " bypass " + std::to_string (v[3]);
}

// The document inside a saved blob, for failure messages.
inline std::string textOf (const juce::MemoryBlock& blob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    return xml != nullptr ? xml->toString().toStdString() : std::string ("(no document)");
}

// The values a host and the audio path may see: finite, in range, on the grid.
inline std::string checkLegal (const std::array<float, 4>& v)
{
    for (size_t i = 0; i < 3; ++i)
    {
        const float steps = v[i] * 1000.0f;
        if (! std::isfinite (v[i]) || v[i] < 0.0f || v[i] > 1.0f || std::abs (steps - std::round (steps)) > 0.01f)
            return "illegal value: " + describe (v);
    }
    if (! kr9ExactlyEqual (v[3], 0.0f) && ! kr9ExactlyEqual (v[3], 1.0f))
        return "illegal bypass: " + describe (v);
    return {};
}

// Restores the blob through the state store and returns what went wrong, or an empty string. A blob
// that is not a document with the parameter state's root changes nothing; any
// other leaves legal values behind, and its state saves back identically.
inline std::string checkRestore (Kr9Processor& processor, const void* data, int size)
{
    const auto before = rawValues (processor);
    const auto savedBefore = savedState (processor);

    // Text the framework's reader cannot be trusted with holds no state; the
    // rest is state when it is a document with the parameter state's root.
    bool acceptable = false;
    if (kr9::stateTextIsSafeToRead (data, size))
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (data, size);
        acceptable = xml != nullptr && xml->hasTagName (processor.parameters.state.getType());
    }

    const bool restored = kr9::restoreState (processor.parameters, data, size);
    const auto after = rawValues (processor);

    if (restored != acceptable)
        return restored ? "a blob that is not state was restored" : "a state document was refused";

    if (! acceptable)
    {
        if (! sameValues (before, after))
            return "a blob that is not state changed the parameters from " + describe (before) + " to " + describe (after);
        if (savedState (processor) != savedBefore)
            return "a blob that is not state changed the saved state";
        return {};
    }

    if (auto problem = checkLegal (after); ! problem.empty())
        return problem;

    const auto first = savedState (processor);
    processor.setStateInformation (first.getData(), (int) first.getSize());
    const auto second = savedState (processor);

    if (! sameValues (after, rawValues (processor)))
        return "restoring the saved state changed the parameters from " + describe (after) + " to "
               + describe (rawValues (processor));
    if (first != second)
        return "the saved state did not save back identically:\n" + textOf (first) + "\n" + textOf (second);
    return {};
}
} // namespace kr9fuzz
