#include "PluginHost.h"

#include "Lv2Bundle.h"

namespace kr9host
{
namespace
{
std::unique_ptr<LoadedPlugin> instantiate (std::unique_ptr<juce::AudioPluginFormat> format, const juce::PluginDescription& description,
                                           double sampleRate, int blockSize, juce::String& error)
{
    auto loaded = std::make_unique<LoadedPlugin>();
    loaded->description = description;
    loaded->instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
    loaded->format = std::move (format);

    if (loaded->instance == nullptr)
    {
        if (error.isEmpty())
            error = "the bundle's plug-in could not be instantiated";
        return {};
    }

    return loaded;
}

std::unique_ptr<LoadedPlugin> loadVst3 (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    auto format = std::make_unique<juce::VST3PluginFormat>();
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "not a loadable VST3 bundle: " + bundle.getFullPathName();
        return {};
    }

    return instantiate (std::move (format), *types.getFirst(), sampleRate, blockSize, error);
}

std::unique_ptr<LoadedPlugin> loadLv2 (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    auto format = std::make_unique<juce::LV2PluginFormat>();
    const auto uri = findLv2PluginUri (*format, bundle, error);

    if (uri.isEmpty())
        return {};

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, uri);

    if (types.isEmpty())
    {
        error = "not a loadable LV2 bundle: " + bundle.getFullPathName();
        return {};
    }

    const ScopedLv2Diagnostics quiet;
    auto loaded = instantiate (std::move (format), *types.getFirst(), sampleRate, blockSize, error);

    if (loaded == nullptr)
        error = bundle.getFullPathName() + ": " + error.trimCharactersAtEnd (".");

    return loaded;
}
} // namespace

std::unique_ptr<LoadedPlugin> loadBundle (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return {};
    }

    if (bundle.hasFileExtension ("lv2"))
        return loadLv2 (bundle, sampleRate, blockSize, error);

    return loadVst3 (bundle, sampleRate, blockSize, error);
}

juce::Array<juce::File> installedBundleCandidates()
{
    const juce::File folders[] { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
                                 juce::File ("/usr/local/lib/vst3"), juce::File ("/usr/lib/vst3") };
    juce::Array<juce::File> candidates;
    for (const auto& folder : folders)
        candidates.add (folder.getChildFile ("KR-9 Reverb.vst3"));
    return candidates;
}

juce::File findInstalledBundle()
{
    for (const auto& candidate : installedBundleCandidates())
        if (candidate.exists())
            return candidate;
    return {};
}
} // namespace kr9host
