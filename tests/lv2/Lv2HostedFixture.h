#pragma once

#include "HostedFixture.h"

// The built LV2 bundle through the framework's LV2 hosting, and the built
// VST3 bundle beside it for comparisons, with the hosted group's helpers,
// which take either. Runs on the test environment's message thread.
namespace kr9lv2test
{
juce::File builtLv2Bundle();
inline juce::File builtVst3Bundle() { return kr9test::builtBundle(); }

using kr9test::loadBuilt;
using kr9test::parameterById;
using kr9test::runOneBlock;
using kr9test::valueOf;
} // namespace kr9lv2test
