#include "Vst3BundleFile.h"

namespace kr9host
{
juce::String vst3FileToOpen (const juce::File& bundle)
{
    // A file named as a bundle may be the module itself (the old layout).
    const auto module = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
    return bundle.isDirectory() && module.existsAsFile() ? module.getFullPathName() : bundle.getFullPathName();
}
} // namespace kr9host
