// The module's one export, clap_entry: a factory with the pedal in it, and
// the preset discovery factory with its factory presets.

#include "ClapPedal.h"
#include "ClapPresetDiscovery.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>

#include <cstring>

namespace
{
// The null pointer marks the end of the list for hosts, which get no count; a new feature goes in
// front of it.
const char* const features[] { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_REVERB, CLAP_PLUGIN_FEATURE_STEREO,
                                CLAP_PLUGIN_FEATURE_MONO, nullptr };

// Hosts keep this id in their sessions: chosen once, never changed.
const clap_plugin_descriptor_t descriptor {
    CLAP_VERSION_INIT,
    kr9ClapPluginId,
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    "",
    "",
    "",
    JucePlugin_VersionString,
    "A stereo reverb pedal",
    const_cast<const char**> (features),
};

// The count of 1 and the single answered index, 0, belong together: a second descriptor needs both
// changed, as well as the id test in the create call.
const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) { return 1u; },
    [] (const clap_plugin_factory_t*, uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) -> const clap_plugin_t*
    {
        // The null test comes first because strcmp may not be given a null pointer.
        if (pluginId == nullptr || std::strcmp (pluginId, descriptor.id) != 0 || host == nullptr
            || ! clap_version_is_compatible (host->clap_version))
            return nullptr;
        // The host owns the result from here on and ends it through the plugin's own destroy call.
        return ClapPedal::create (host, &descriptor);
    },
};
} // namespace

extern "C" {
// A const object has internal linkage in C++ unless declared extern first; without this
// declaration the symbol would not be exported.
CLAP_EXPORT extern const clap_plugin_entry_t clap_entry;
const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*) { return true; },
    [] () {},
    [] (const char* factoryId) -> const void*
    {
        if (factoryId == nullptr)
            return nullptr;
        if (std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
            return &factory;
        // Both ids lead to the same factory, so hosts that know either one find the presets.
        if (std::strcmp (factoryId, KR9_CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0
            || std::strcmp (factoryId, KR9_CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
            return kr9ClapPresetDiscoveryFactory();
        return nullptr;
    },
};
}
