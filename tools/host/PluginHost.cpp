#include "PluginHost.h"

#include "ClapPluginInstance.h"
#include "Lv2Bundle.h"
#include "Vst3BundleFile.h"

#include <optional>
#include <utility>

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

bool refused (const DescriptionCheck& check, const juce::PluginDescription& description, juce::String& error)
{
    if (check)
        error = check (description);
    return error.isNotEmpty();
}

std::unique_ptr<LoadedPlugin> loadVst3 (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error, const DescriptionCheck& check)
{
    auto format = std::make_unique<juce::VST3PluginFormat>();
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, vst3FileToOpen (bundle));

    if (types.isEmpty())
    {
        error = "not a loadable VST3 bundle: " + bundle.getFullPathName();
        return {};
    }

    if (refused (check, *types.getFirst(), error))
        return {};

    auto loaded = instantiate (std::move (format), *types.getFirst(), sampleRate, blockSize, error);

    // JUCE 8 describes a bundle from its moduleinfo.json without loading the
    // binary, so a binary that cannot be loaded shows only here.
    if (loaded == nullptr)
        error = "not a loadable VST3 bundle: " + bundle.getFullPathName() + " (" + error.trimCharactersAtEnd (".") + ")";

    return loaded;
}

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
    for (const auto* type : types)
        if (numChannels > 0 ? type->numInputChannels == numChannels && chosen == nullptr
                            : chosen == nullptr || type->numInputChannels > chosen->numInputChannels)
            chosen = type;
    if (chosen == nullptr)
        chosen = types.getFirst();

    auto description = *chosen;

    if (description.version.isEmpty())
        description.version = readLv2BundleVersion (bundle).revision;

    if (refused (check, description, error))
        return {};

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

std::unique_ptr<LoadedPlugin> loadClap (const juce::File& file, double sampleRate, int blockSize, juce::String& error, const DescriptionCheck& check)
{
    if (! file.existsAsFile())
    {
        error = "not a CLAP plug-in (not a file): " + file.getFullPathName();
        return {};
    }

    auto clap = loadClapFile (file, sampleRate, blockSize, error, check);

    if (clap.instance == nullptr)
    {
        if (error.isEmpty())
            error = "the CLAP plug-in could not be instantiated";
        return {};
    }

    auto loaded = std::make_unique<LoadedPlugin>();
    loaded->description = clap.description;
    loaded->instance = std::move (clap.instance);
    return loaded;
}

const juce::String pedalName ("KR-9 Reverb");

juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

// Folders from a search-path variable, in order, with a leading ~ expanded.
juce::StringArray foldersFrom (const juce::String& variable)
{
    juce::StringArray folders;
    for (auto folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable (variable, {}), ":", ""))
        if (folder.isNotEmpty())
            folders.add (folder.startsWithChar ('~') ? home().getFullPathName() + folder.substring (1) : folder);
    return folders;
}

juce::Array<juce::File> vst3Candidates()
{
    juce::Array<juce::File> candidates;
    for (const auto& folder : { home().getChildFile (".vst3"), juce::File ("/usr/local/lib/vst3"), juce::File ("/usr/lib/vst3") })
        candidates.add (folder.getChildFile (pedalName + ".vst3"));
    return candidates;
}

// CLAP hosts search the folders on CLAP_PATH ahead of the standard ones.
juce::Array<juce::File> clapCandidates()
{
    juce::Array<juce::File> candidates;
    auto folders = foldersFrom ("CLAP_PATH");
    folders.add (home().getChildFile (".clap").getFullPathName());
    folders.add ("/usr/lib/clap");
    folders.removeDuplicates (false);
    for (const auto& folder : folders)
        candidates.addIfNotAlreadyThere (juce::File (folder).getChildFile (pedalName + ".clap"));
    return candidates;
}

juce::String vst3Version (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, vst3FileToOpen (bundle));
    return types.isEmpty() ? juce::String() : types.getFirst()->version;
}

void addVst3Copies (std::vector<InstalledCopy>& copies)
{
    const auto first = copies.size();

    for (const auto& candidate : vst3Candidates())
        if (candidate.exists())
            copies.push_back ({ "VST3", candidate, vst3Version (candidate) });

    // The format's own order for hosts puts /usr/lib before /usr/local/lib.
    for (const auto& folder : { home().getChildFile (".vst3"), juce::File ("/usr/lib/vst3"), juce::File ("/usr/local/lib/vst3") })
        for (auto i = first; i < copies.size(); ++i)
            if (copies[i].bundle == folder.getChildFile (pedalName + ".vst3"))
            {
                copies[i].hostsLoadIt = true;
                return;
            }
}

juce::StringArray lv2Folders()
{
    if (juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {}).isNotEmpty())
        return foldersFrom ("LV2_PATH");

    return { home().getChildFile (".lv2").getFullPathName(), "/usr/local/lib/lv2", "/usr/lib/lv2" };
}

void addLv2Copies (std::vector<InstalledCopy>& copies)
{
    const auto first = copies.size();
    std::vector<Lv2BundleVersion> versions;

    for (const auto& folder : lv2Folders())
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
    for (size_t i = 0; i < versions.size(); ++i)
        if (! kept.has_value() || std::make_pair (versions[i].minor, versions[i].micro) > std::make_pair (versions[*kept].minor, versions[*kept].micro))
            kept = i;

    if (kept.has_value())
        copies[first + *kept].hostsLoadIt = true;
}

// A CLAP host keeps the first file of a plug-in id along its search order.
void addClapCopies (std::vector<InstalledCopy>& copies)
{
    bool first = true;
    for (const auto& candidate : clapCandidates())
        if (candidate.exists())
        {
            copies.push_back ({ "CLAP", candidate, clapFileVersion (candidate), first });
            first = false;
        }
}
} // namespace

std::unique_ptr<LoadedPlugin> loadBundle (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error,
                                          const DescriptionCheck& check, int numChannels)
{
    if (! bundle.exists())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return {};
    }

    if (bundle.hasFileExtension ("lv2"))
        return loadLv2 (bundle, sampleRate, blockSize, error, check, numChannels);

    if (bundle.hasFileExtension ("clap"))
        return loadClap (bundle, sampleRate, blockSize, error, check);

    return loadVst3 (bundle, sampleRate, blockSize, error, check);
}

juce::Array<juce::File> installedBundleCandidates()
{
    auto candidates = vst3Candidates();
    candidates.addArray (clapCandidates());
    return candidates;
}

juce::File findInstalledBundle()
{
    for (const auto& candidate : installedBundleCandidates())
        if (candidate.exists())
            return candidate;
    return {};
}

std::vector<InstalledCopy> installedCopies()
{
    std::vector<InstalledCopy> copies;
    addVst3Copies (copies);
    addLv2Copies (copies);
    addClapCopies (copies);
    return copies;
}
} // namespace kr9host
