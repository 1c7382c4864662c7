#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <limits>
#include <string>

namespace kr9
{
// A state value as a number, read the way the framework reads one (leading
// spaces and a sign, then the longest number at the front, 0 if there is none)
// but without the framework's integer overflow on long exponents. A number
// outside the double range, either way, reads as infinite, so it is ignored
// like other values that are not finite.
inline float readStateValue (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* first = utf8.c_str();
    const char* const last = first + utf8.size();

    if (first != last && *first == '+')
        ++first;

    double value = 0.0;
    const auto result = std::from_chars (first, last, value);

    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<float>::infinity();

    return result.ec == std::errc() ? (float) value : 0.0f;
}
} // namespace kr9
