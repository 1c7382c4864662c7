/*
 * Turns the build's KR9_LV2_BUNDLE path into the file the tests load.
 */
#include "Lv2HostedFixture.h"

namespace kr9lv2test
{
juce::File builtLv2Bundle() { return juce::File (KR9_LV2_BUNDLE); }
} // namespace kr9lv2test
