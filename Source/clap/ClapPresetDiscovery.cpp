/*
 * Lets a host list the factory presets without creating a pedal. The host takes the factory, reads
 * its single descriptor and creates a provider for its indexer; the provider's init then declares
 * the plug-in itself as the one location, and get_metadata reports every preset in the built-in
 * table to the receiver. The key reported with each preset is what the host later hands back to
 * load it. The provider lives on the heap until its own destroy is called.
 */
#include "ClapPresetDiscovery.h"

#include <ClapMissingExtensions.h>

#include "FactoryPresets.h"

#include <clap/version.h>

#include <cstdio>
#include <cstring>

namespace
{
// Shared by the factory's listing and by each provider, so the id a host reads here is the one
// createProvider accepts.
const kr9_clap_preset_discovery_provider_descriptor_t providerDescriptor {
    CLAP_VERSION_INIT,
    kr9ClapPresetProviderId,
    "KR-9 Reverb factory presets",
    "Quelmar Pedals",
};

// The provider keeps the indexer it was made for; nothing else, so every
// call is safe on whatever thread the indexer uses.
struct Provider
{
    kr9_clap_preset_discovery_provider_t table;
    // Borrowed, not owned: destroy leaves it alone, and it must still be valid when init runs.
    const kr9_clap_preset_discovery_indexer_t* indexer;
};

// Works only on tables made by createProvider, which points provider_data back at the Provider;
// the pointer is followed without a test.
const Provider& providerOf (const kr9_clap_preset_discovery_provider_t* table)
{
    return *static_cast<const Provider*> (table->provider_data);
}

// Runs as the provider's init. Returning false tells the host that the provider could not be set
// up, either because the indexer takes no locations or because it refused this one.
bool declareLocation (const kr9_clap_preset_discovery_provider_t* table)
{
    const auto* indexer = providerOf (table).indexer;
    if (indexer->declare_location == nullptr)
        return false;
    const kr9_clap_preset_discovery_location_t location {
        KR9_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "KR-9 Reverb factory presets", KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr
    };
    return indexer->declare_location (indexer, &location);
}

bool describePresets (uint32_t kind, const char* location, const kr9_clap_preset_discovery_metadata_receiver_t* receiver)
{
    if (receiver == nullptr || receiver->begin_preset == nullptr)
        return false;
    // Both halves must hold: a file location is refused, and so is the plug-in kind with a
    // location string, which has to be null there.
    if (kind != KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location != nullptr)
    {
        if (receiver->on_error != nullptr)
            receiver->on_error (receiver, 0, "the KR-9 Reverb's presets are in the plug-in, not in files");
        return false;
    }

    const kr9_clap_universal_plugin_id_t pedal { "clap", kr9ClapPluginId };
    for (const auto& preset : kr9::factoryPresets)
    {
        // False here is the receiver asking to stop, not a failure, so the loop ends and the
        // function still returns true.
        if (! receiver->begin_preset (receiver, preset.name, preset.key))
            break;
        // Rewritten for each preset and gone after the loop body, so the pointer holds only during
        // the callback. Three values of 0.5 give "Decay 0.500, Tone 0.500, Level 0.500", 36
        // characters; snprintf would cut a longer text to 95 and terminate it.
        char description[96];
        std::snprintf (description, sizeof (description), "Decay %.3f, Tone %.3f, Level %.3f", (double) preset.decay,
                       (double) preset.tone, (double) preset.level);
        // Every callback but begin_preset is optional to a careless host.
        if (receiver->add_plugin_id != nullptr)
            receiver->add_plugin_id (receiver, &pedal);
        if (receiver->set_flags != nullptr)
            receiver->set_flags (receiver, KR9_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
        if (receiver->add_creator != nullptr)
            receiver->add_creator (receiver, "Quelmar Pedals");
        if (receiver->set_description != nullptr)
            receiver->set_description (receiver, description);
        if (receiver->add_feature != nullptr)
        {
            receiver->add_feature (receiver, "audio-effect");
            receiver->add_feature (receiver, "reverb");
        }
    }
    return true;
}

// Returns nullptr for a null argument or another provider's id. Otherwise the caller owns the
// result and must end it through the table's destroy, since the memory comes from new.
const kr9_clap_preset_discovery_provider_t* createProvider (const kr9_clap_preset_discovery_indexer_t* indexer, const char* id)
{
    if (indexer == nullptr || id == nullptr || std::strcmp (id, kr9ClapPresetProviderId) != 0)
        return nullptr;

    // The empty braces zero the whole table before its entries are filled in one by one.
    auto* provider = new Provider { {}, indexer };
    provider->table.desc = &providerDescriptor;
    // Must be set before the table is handed out, as init and destroy both find the Provider
    // through it.
    provider->table.provider_data = provider;
    provider->table.init = declareLocation;
    provider->table.destroy = [] (const kr9_clap_preset_discovery_provider_t* table) { delete &providerOf (table); };
    provider->table.get_metadata = [] (const kr9_clap_preset_discovery_provider_t*, uint32_t kind, const char* location,
                                       const kr9_clap_preset_discovery_metadata_receiver_t* receiver)
    { return describePresets (kind, location, receiver); };
    provider->table.get_extension = [] (const kr9_clap_preset_discovery_provider_t*, const char*) -> const void* { return nullptr; };
    return &provider->table;
}

// The count and the index test go together: one provider, so index 0 is the only one with a
// descriptor.
const kr9_clap_preset_discovery_factory_t factory {
    [] (const kr9_clap_preset_discovery_factory_t*) { return 1u; },
    [] (const kr9_clap_preset_discovery_factory_t*, uint32_t index) { return index == 0 ? &providerDescriptor : nullptr; },
    [] (const kr9_clap_preset_discovery_factory_t*, const kr9_clap_preset_discovery_indexer_t* indexer, const char* id)
    { return createProvider (indexer, id); },
};
} // namespace

const void* kr9ClapPresetDiscoveryFactory()
{
    return &factory;
}
