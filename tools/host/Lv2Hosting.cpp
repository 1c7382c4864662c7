/*
 * Loads a plug-in from a named LV2 bundle, and lists the installed copies of a pedal with the one
 * a host would pick marked. Loading passes from the private folder through the world, the choice
 * of a description and the caller's check to the instance, and a failure at any stage returns
 * null. A loaded plug-in takes over the folder.
 */
#include "Lv2Hosting.h"

#include "Lv2Bundle.h"
#include "PluginFolders.h"
#include "PluginLoading.h"

#include <optional>
#include <utility>

namespace kr9host
{
using loading::instantiate;
using loading::refused;

std::unique_ptr<LoadedPlugin> loadLv2 (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error, const DescriptionCheck& check,
                                       int numChannels)
{
    std::shared_ptr<PrivateLv2Folder> folder = PrivateLv2Folder::holding (bundle, error);

    if (folder == nullptr)
        return {};

    auto world = openLv2World (*folder, bundle, error);

    if (world.format == nullptr)
        return {};

    // A bundle may hold the plug-in in several channel layouts (the pedal's
    // stereo and mono plug-ins): the one asked for, else the widest.
    juce::OwnedArray<juce::PluginDescription> types;
    for (const auto& uri : world.uris)
        world.format->findAllTypesForFile (types, uri);

    if (types.isEmpty())
    {
        error = "not a loadable LV2 bundle: " + bundle.getFullPathName();
        return {};
    }

    const juce::PluginDescription* chosen = nullptr;
    // With inputs of 2 and 1, asking for 1 picks the second; asking for 0 picks the first, and a
    // tie in width keeps the earlier one.
    for (const auto* type : types)
        if (numChannels > 0 ? type->numInputChannels == numChannels && chosen == nullptr
                            : chosen == nullptr || type->numInputChannels > chosen->numInputChannels)
            chosen = type;
    // Reached with nothing chosen when no plug-in has the requested input count; the first listed
    // then stands in.
    if (chosen == nullptr)
        chosen = types.getFirst();

    auto description = *chosen;

    // Filled in before the check, so that it sees the bundle's own revision.
    if (description.version.isEmpty())
        description.version = readLv2BundleVersion (bundle).revision;

    if (refused (check, description, error))
        return {};

    // The silence inside openLv2World ended when it returned.
    const ScopedLv2Diagnostics quiet;
    auto loaded = instantiate (std::move (world.format), description, sampleRate, blockSize, error);

    if (loaded == nullptr)
    {
        error = bundle.getFullPathName() + ": " + error.trimCharactersAtEnd (".");
        return {};
    }

    loaded->lv2Folder = std::move (folder);
    return loaded;
}

void addLv2Copies (std::vector<InstalledCopy>& copies, const juce::String& pedalName)
{
    // `copies` may already hold entries, so versions[i] belongs to copies[first + i].
    const auto first = copies.size();
    std::vector<Lv2BundleVersion> versions;

    for (const auto& folder : folders::lv2())
    {
        const auto candidate = juce::File (folder).getChildFile (pedalName + ".lv2");

        if (candidate.exists())
        {
            versions.push_back (readLv2BundleVersion (candidate));
            copies.push_back ({ "LV2", candidate, versions.back().revision });
        }
    }

    // lilv keeps a newer minor.micro version, and of equal ones the first.
    std::optional<size_t> kept;
    // Minor counts before micro: 2.0 beats 1.9, and an unstated -1 loses to 0.
    for (size_t i = 0; i < versions.size(); ++i)
        if (! kept.has_value() || std::make_pair (versions[i].minor, versions[i].micro) > std::make_pair (versions[*kept].minor, versions[*kept].micro))
            kept = i;

    if (kept.has_value())
        copies[first + *kept].hostsLoadIt = true;
}
} // namespace kr9host
