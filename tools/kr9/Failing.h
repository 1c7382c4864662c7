#pragma once

#include "Errors.h"

#include <juce_core/juce_core.h>

// How kr9's file handling words and raises a failure: one line naming the file.
namespace kr9cli
{
[[noreturn]] inline void fail (const juce::String& message)
{
    throw Failure (message.toStdString());
}

inline juce::String shown (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace kr9cli
