/*
 * Gives the hosting the bundle folder's own full path.
 */
#include "Vst3BundleFile.h"

namespace kr9host
{
juce::String vst3FileToOpen (const juce::File& bundle) { return bundle.getFullPathName(); }
} // namespace kr9host
