/*
 * Plays the host's side of CLAP preset discovery against a loaded module and gathers what it hears
 * into one PresetCrawl. For each provider of the factory, crawlPresets passes an Indexer that
 * takes location declarations during init, then a Receiver for each location inside the plug-in,
 * which turns metadata callbacks into DiscoveredPreset entries. Both wrap a C table whose data
 * pointer leads back to the C++ object, and both write straight into the crawl they were given.
 * Broken rules go into problems and the crawl carries on, so one bad provider does not hide the
 * next.
 */
#include "ClapPresetCrawl.h"

#include <ClapMissingExtensions.h>

#include <clap/version.h>

#include <cstring>

namespace kr9clap
{
namespace
{
// Building a std::string from a null pointer is undefined, and many of the API's strings may be
// null, so null becomes empty here.
std::string textOf (const char* text) { return text != nullptr ? text : ""; }

// The indexer a provider is made for, collecting what it declares. A
// declaration before the host has called init breaks the API's rules.
struct Indexer
{
    kr9_clap_preset_discovery_indexer_t table {};
    PresetCrawl* crawl = nullptr;
    std::string provider;
    // True only while crawlPresets is inside provider->init; the declare callbacks refuse at other
    // times.
    bool initialising = false;

    // The callbacks are plain C function pointers and cannot capture, so the object is found again
    // through the table's data pointer.
    static Indexer& of (const kr9_clap_preset_discovery_indexer_t* table) { return *static_cast<Indexer*> (table->indexer_data); }

    // The declare callbacks ask this before they look at their argument, so a call at the wrong
    // time is recorded even when its argument is null.
    bool mayDeclare (const char* call)
    {
        if (! initialising)
            crawl->problems.push_back (provider + ": clap_preset_discovery_indexer." + call + "() called outside provider init");
        return initialising;
    }

    // The table keeps a pointer to this object, so an Indexer must stay where it was built: a
    // copy's table would still lead to the first one.
    Indexer (PresetCrawl& into)
    {
        crawl = &into;
        table.clap_version = CLAP_VERSION;
        table.name = "kr9";
        table.vendor = "Quelmar Pedals";
        table.url = "https://quelmar-pedals.com";
        table.version = "1.0.0";
        table.indexer_data = this;
        table.declare_filetype = [] (const kr9_clap_preset_discovery_indexer_t* t, const kr9_clap_preset_discovery_filetype_t* filetype)
        { return of (t).mayDeclare ("declare_filetype") && filetype != nullptr; };
        table.declare_location = [] (const kr9_clap_preset_discovery_indexer_t* t, const kr9_clap_preset_discovery_location_t* location)
        {
            auto& self = of (t);
            if (! self.mayDeclare ("declare_location") || location == nullptr)
                return false;
            const bool inPlugin = location->kind == KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
            // A location in the plug-in must have no path and one in files must have one. A
            // plug-in location with a path gives true != false, a file location without one gives
            // false != true; both are reported and refused.
            if (inPlugin != (location->location == nullptr))
            {
                self.crawl->problems.push_back (self.provider + ": location '" + textOf (location->name)
                                                + (inPlugin ? "' in the plug-in has a path" : "' in files has no path"));
                return false;
            }
            self.crawl->locations.push_back ({ self.provider, textOf (location->name), location->kind, location->flags,
                                              location->location != nullptr, textOf (location->location) });
            return true;
        };
        table.declare_soundpack = [] (const kr9_clap_preset_discovery_indexer_t* t, const kr9_clap_preset_discovery_soundpack_t* pack)
        { return of (t).mayDeclare ("declare_soundpack") && pack != nullptr; };
        table.get_extension = [] (const kr9_clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; };
    }
};

// Receives one location's presets; metadata before a begin_preset breaks the
// API's rules.
struct Receiver
{
    kr9_clap_preset_discovery_metadata_receiver_t table {};
    PresetCrawl& crawl;
    // Refers to an element of crawl.locations, so that vector must not grow while the receiver
    // lives. It does not, because declare_location refuses outside init.
    const PresetLocation& location;

    static Receiver& of (const kr9_clap_preset_discovery_metadata_receiver_t* table)
    {
        return *static_cast<Receiver*> (table->receiver_data);
    }

    // The preset that metadata now belongs to, or null, with the problem recorded, when none has
    // begun. The pointer lasts only until the next begin_preset, whose push_back may move the
    // presets.
    DiscoveredPreset* current (const char* call)
    {
        if (! begun)
        {
            crawl.problems.push_back (location.provider + ": metadata_receiver." + call + "() called before begin_preset()");
            return nullptr;
        }
        return &crawl.presets.back();
    }

    // Starts false for each location, since each gets its own Receiver. Without it, early metadata
    // would land on the last preset of the location before, or on the back of an empty vector.
    bool begun = false;

    Receiver (PresetCrawl& into, const PresetLocation& where) : crawl (into), location (where)
    {
        table.receiver_data = this;
        table.on_error = [] (const kr9_clap_preset_discovery_metadata_receiver_t* t, int32_t osError, const char* message)
        {
            auto& self = of (t);
            self.crawl.problems.push_back (self.location.provider + ": error " + std::to_string (osError) + ": " + textOf (message));
        };
        table.begin_preset = [] (const kr9_clap_preset_discovery_metadata_receiver_t* t, const char* name, const char* key)
        {
            auto& self = of (t);
            DiscoveredPreset preset;
            preset.provider = self.location.provider;
            preset.locationKind = self.location.kind;
            preset.hasLocationPath = self.location.hasPath;
            preset.locationPath = self.location.path;
            preset.name = textOf (name);
            preset.loadKey = textOf (key);
            // Presets inside a container (the plug-in is one) need both.
            if (self.location.kind == KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && (name == nullptr || key == nullptr))
                self.crawl.problems.push_back (self.location.provider + ": a preset in the plug-in without a name or load key");
            // A preset in the plug-in that lacks its name or key is reported above but still kept,
            // with the missing text empty. Being last in the vector makes it the one that
            // current() returns.
            self.crawl.presets.push_back (preset);
            self.begun = true;
            return true;
        };
        table.add_plugin_id = [] (const kr9_clap_preset_discovery_metadata_receiver_t* t, const kr9_clap_universal_plugin_id_t* id)
        {
            if (auto* preset = of (t).current ("add_plugin_id"); preset != nullptr && id != nullptr)
                preset->pluginIds.push_back (textOf (id->abi) + ":" + textOf (id->id));
        };
        // The value is not kept; current() is called only for its check that a preset has begun.
        // set_timestamps and add_extra_info do the same.
        table.set_soundpack_id = [] (const kr9_clap_preset_discovery_metadata_receiver_t* t, const char*) { of (t).current ("set_soundpack_id"); };
        table.set_flags = [] (const kr9_clap_preset_discovery_metadata_receiver_t* t, uint32_t flags)
        {
            if (auto* preset = of (t).current ("set_flags"))
            {
                // Tells flags explicitly set to 0 from flags never set.
                preset->flagsSet = true;
                preset->flags = flags;
            }
        };
        table.add_creator = [] (const kr9_clap_preset_discovery_metadata_receiver_t* t, const char* creator)
        {
            if (auto* preset = of (t).current ("add_creator"))
                preset->creators.push_back (textOf (creator));
        };
        table.set_description = [] (const kr9_clap_preset_discovery_metadata_receiver_t* t, const char* description)
        {
            if (auto* preset = of (t).current ("set_description"))
                preset->description = textOf (description);
        };
        table.set_timestamps = [] (const kr9_clap_preset_discovery_metadata_receiver_t* t, kr9_clap_timestamp_t, kr9_clap_timestamp_t)
        { of (t).current ("set_timestamps"); };
        table.add_feature = [] (const kr9_clap_preset_discovery_metadata_receiver_t* t, const char* feature)
        {
            if (auto* preset = of (t).current ("add_feature"))
                preset->features.push_back (textOf (feature));
        };
        table.add_extra_info = [] (const kr9_clap_preset_discovery_metadata_receiver_t* t, const char*, const char*)
        { of (t).current ("add_extra_info"); };
    }
};

const kr9_clap_preset_discovery_factory_t* factoryOf (const ClapModule& module)
{
    const auto& entry = module.entry();
    if (entry.get_factory == nullptr)
        return nullptr;
    // The current factory id is tried first and the compatibility id only if that yields nothing,
    // so a module offering both is crawled once, through the current one.
    for (const char* id : { KR9_CLAP_PRESET_DISCOVERY_FACTORY_ID, KR9_CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT })
        if (const auto* factory = static_cast<const kr9_clap_preset_discovery_factory_t*> (entry.get_factory (id)))
            return factory;
    return nullptr;
}
} // namespace

PresetCrawl crawlPresets (const ClapModule& module)
{
    PresetCrawl crawl;
    const auto* factory = factoryOf (module);
    crawl.hasFactory = factory != nullptr;
    // hasFactory is already set, so a factory with missing functions comes back as present but
    // with empty lists, unlike a module without one.
    if (factory == nullptr || factory->count == nullptr || factory->get_descriptor == nullptr || factory->create == nullptr)
        return crawl;

    for (uint32_t index = 0; index < factory->count (factory); ++index)
    {
        const auto* descriptor = factory->get_descriptor (factory, index);
        if (descriptor == nullptr || descriptor->id == nullptr)
        {
            crawl.problems.push_back ("preset provider " + std::to_string (index) + " has no descriptor or id");
            continue;
        }

        Indexer indexer (crawl);
        // Set before create, because a provider may wrongly declare from inside it and the problem
        // line needs a name.
        indexer.provider = descriptor->id;
        const auto* provider = factory->create (factory, &indexer.table, descriptor->id);
        if (provider == nullptr || provider->init == nullptr || provider->destroy == nullptr || provider->get_metadata == nullptr)
        {
            crawl.problems.push_back (indexer.provider + ": not created, or missing init, destroy or get_metadata");
            continue;
        }

        // The locations of earlier providers stay in the same vector. If those declared two, this
        // provider's start at index 2, and the loop below asks it only about its own.
        const auto firstLocation = crawl.locations.size();
        indexer.initialising = true;
        const bool initialised = provider->init (provider);
        indexer.initialising = false;
        if (! initialised)
            crawl.problems.push_back (indexer.provider + ": init failed");

        // After a failed init no metadata is requested, though locations declared before the
        // failure stay listed.
        for (auto i = firstLocation; initialised && i < crawl.locations.size(); ++i)
        {
            const auto& location = crawl.locations[i];
            if (location.kind != KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
                continue;
            Receiver receiver (crawl, location);
            // The path is null because a location inside the plug-in has none, which
            // declare_location made sure of.
            if (! provider->get_metadata (provider, location.kind, nullptr, &receiver.table))
                crawl.problems.push_back (indexer.provider + ": get_metadata failed for location '" + location.name + "'");
        }
        // Reached after a failed init too. The indexer is still alive here, so the provider can
        // use its table until it is gone.
        provider->destroy (provider);
    }
    return crawl;
}
} // namespace kr9clap
