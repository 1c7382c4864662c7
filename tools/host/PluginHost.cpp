#include "PluginHost.h"

namespace kr9host
{
std::unique_ptr<LoadedPlugin> loadBundle (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return {};
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "not a loadable VST3 bundle: " + bundle.getFullPathName();
        return {};
    }

    auto loaded = std::make_unique<LoadedPlugin>();
    loaded->description = *types.getFirst();
    loaded->instance = format.createInstanceFromDescription (loaded->description, sampleRate, blockSize, error);

    if (loaded->instance == nullptr)
    {
        if (error.isEmpty())
            error = "the bundle's plug-in could not be instantiated";
        return {};
    }

    return loaded;
}

juce::File defaultInstalledBundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".vst3")
        .getChildFile ("KR-9 Reverb.vst3");
}
} // namespace kr9host
