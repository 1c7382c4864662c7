#include "Lv2Hosting.h"

// Built where LV2 plug-ins are not hosted (Windows, whose hosts have none):
// a bundle is refused by name, and no copies are looked for.
namespace kr9host
{
std::unique_ptr<LoadedPlugin> loadLv2 (const juce::File& bundle, double, int, juce::String& error, const DescriptionCheck&, int)
{
    error = "kr9 hosts no LV2 plug-ins on Windows (load the VST3 bundle or the CLAP file): " + bundle.getFullPathName();
    return {};
}

void addLv2Copies (std::vector<InstalledCopy>&, const juce::String&) {}
} // namespace kr9host
