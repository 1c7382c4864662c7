/*
 * Loads one plug-in file or bundle and finds the installed copies of the pedal. loadBundle() picks
 * a loader by file extension; the VST3 and CLAP loaders end in a LoadedPlugin or in nothing with a
 * reason in `error`, and the caller's check runs before an instance is made. The search side joins
 * the folder lists with the pedal's name, keeps the paths that exist and marks the copy hosts
 * would load.
 */
#include "PluginHost.h"

#include "ClapPluginInstance.h"
#include "Lv2Hosting.h"
#include "PluginLoading.h"
#include "PluginFolders.h"
#include "Vst3BundleFile.h"

#include <utility>

namespace kr9host
{
std::unique_ptr<LoadedPlugin> loading::instantiate (std::unique_ptr<juce::AudioPluginFormat> format, const juce::PluginDescription& description,
                                                    double sampleRate, int blockSize, juce::String& error)
{
    auto loaded = std::make_unique<LoadedPlugin>();
    loaded->description = description;
    loaded->instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
    // The format moves into the result only after it has made the instance. LoadedPlugin declares
    // `format` before `instance`, so the instance is destroyed first.
    loaded->format = std::move (format);

    if (loaded->instance == nullptr)
    {
        // Callers rely on a reason whenever nothing is returned, so one is supplied if the format
        // left none.
        if (error.isEmpty())
            error = "the bundle's plug-in could not be instantiated";
        return {};
    }

    return loaded;
}

// The answer is whether `error` holds text afterwards. Without a check that is whatever text was
// there already, so `error` must be empty on the way in.
bool loading::refused (const DescriptionCheck& check, const juce::PluginDescription& description, juce::String& error)
{
    if (check)
        error = check (description);
    return error.isNotEmpty();
}

namespace
{
using loading::instantiate;
using loading::refused;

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

std::unique_ptr<LoadedPlugin> loadClap (const juce::File& file, double sampleRate, int blockSize, juce::String& error, const DescriptionCheck& check)
{
    // A folder named .clap passes loadBundle()'s exists() test and is turned away here.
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

    // `format` stays null for CLAP: the instance comes from the project's own host, with no
    // framework format behind it.
    auto loaded = std::make_unique<LoadedPlugin>();
    loaded->description = clap.description;
    loaded->instance = std::move (clap.instance);
    return loaded;
}

const juce::String pedalName ("KR-9 Reverb");

juce::Array<juce::File> vst3Candidates()
{
    juce::Array<juce::File> candidates;
    for (const auto& folder : folders::vst3())
        candidates.add (folder.getChildFile (pedalName + ".vst3"));
    return candidates;
}

// CLAP hosts search the folders on CLAP_PATH ahead of the standard ones.
juce::Array<juce::File> clapCandidates()
{
    juce::Array<juce::File> candidates;
    // Two spellings of one folder, such as /a and /a/, differ as text in folders::clap() but give
    // the same File here.
    for (const auto& folder : folders::clap())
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
    // Marking starts from this index, so entries already in `copies` are left as they are.
    const auto first = copies.size();

    for (const auto& candidate : vst3Candidates())
        if (candidate.exists())
            copies.push_back ({ "VST3", candidate, vst3Version (candidate) });

    // A second pass is needed because listing order and host order can differ. With copies in
    // /usr/local/lib/vst3 and /usr/lib/vst3 the former is listed first, but the latter is marked.
    for (const auto& folder : folders::vst3HostOrder())
        for (auto i = first; i < copies.size(); ++i)
            if (copies[i].bundle == folder.getChildFile (pedalName + ".vst3"))
            {
                copies[i].hostsLoadIt = true;
                // Leaving at the first match keeps the mark on a single VST3 copy.
                return;
            }
}

// A CLAP host keeps the first file of a plug-in id along its search order.
void addClapCopies (std::vector<InstalledCopy>& copies)
{
    bool first = true;
    for (const auto& candidate : clapCandidates())
        if (candidate.exists())
        {
            // The mark depends on position alone: a first file whose version comes back empty is
            // marked all the same.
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

    // Any other ending is tried as VST3, whose loader then gives the reason if it finds no plug-in
    // there.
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

// The three steps append to one list, so their order here is the order of the formats in the
// result.
std::vector<InstalledCopy> installedCopies()
{
    std::vector<InstalledCopy> copies;
    addVst3Copies (copies);
    addLv2Copies (copies, pedalName);
    addClapCopies (copies);
    return copies;
}
} // namespace kr9host
