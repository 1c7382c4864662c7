#pragma once

#include "ClapModule.h"

#include <cstdint>
#include <string>
#include <vector>

// What a host's preset browser learns from a module's preset discovery
// factory (CLAP 1.2): each provider made and initialised, its declared
// locations, and the presets it describes in each. Locations in files are
// listed but not read (the pedal keeps its presets in the plug-in).
namespace kr9clap
{
struct PresetLocation
{
    std::string provider, name;
    uint32_t kind = 0, flags = 0;
    bool hasPath = false;
    std::string path;
};

struct DiscoveredPreset
{
    std::string provider;
    uint32_t locationKind = 0;
    bool hasLocationPath = false;
    std::string locationPath;
    std::string name, loadKey, description;
    bool flagsSet = false;
    uint32_t flags = 0;
    std::vector<std::string> pluginIds; // "abi:id"
    std::vector<std::string> creators, features;
};

struct PresetCrawl
{
    bool hasFactory = false;
    std::vector<PresetLocation> locations;
    std::vector<DiscoveredPreset> presets;
    // The rules of the API the module broke while being crawled, and the
    // errors it reported, a line each.
    std::vector<std::string> problems;
};

PresetCrawl crawlPresets (const ClapModule& module);
} // namespace kr9clap
