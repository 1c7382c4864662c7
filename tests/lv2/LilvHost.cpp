/*
 * Drives an LV2 plug-in through lilv, with parameter changes and reports travelling as atoms
 * beside the audio. World owns the lilv world and the URID map, and Instance keeps a reference to
 * it, so a World must outlive its instances. Parameter changes wait in a queue until process cuts
 * the audio into blocks; each block writes the queue to the control input, runs the plug-in and
 * folds its reports into a map of latest values. Saving and restoring state use the same URID map
 * and feature list as instantiation, so ids mean the same throughout.
 */
#include "LilvHost.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kr9lilv
{
// Both feature structs carry this object's address as their handle, so a UridMap must stay where
// it was built; World keeps it on the heap for its whole life.
class UridMap
{
public:
    UridMap()
    {
        mapFeature = { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
        unmapFeature = { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid) { return static_cast<UridMap*> (self)->unmap (urid); } };
    }

    // Ids count up from 1 because LV2 reserves 0 for "no URID". The first URI is stored at uris[0]
    // and gets id 1, the next gets 2, and a repeated URI gets its first id back. unmap undoes the
    // offset and returns null for 0 or an id not yet given out.
    LV2_URID map (const char* uri)
    {
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        uris.emplace_back (uri);
        return ids[uri] = (LV2_URID) uris.size();
    }

    const char* unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature;
    LV2_URID_Unmap unmapFeature;

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

World::World (const std::string& lv2Path) : world (lilv_world_new()), map (std::make_unique<UridMap>())
{
    LilvNode* path = lilv_new_string (world, lv2Path.c_str());
    // The search path must be set before load_all, which reads it to discover bundles; otherwise
    // lilv would look in its default folders.
    lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free (path);
    lilv_world_load_all (world);
}

World::~World() { lilv_world_free (world); }

// The returned plug-in belongs to the world and must not be freed by the caller; it is null when
// no loaded bundle has this URI.
const LilvPlugin* World::findPlugin (const std::string& uri) const
{
    LilvNode* node = lilv_new_uri (world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
    lilv_node_free (node);
    return plugin;
}

std::vector<std::string> World::pluginUris() const
{
    std::vector<std::string> result;
    const LilvPlugins* plugins = lilv_world_get_all_plugins (world);
    LILV_FOREACH (plugins, i, plugins)
        result.emplace_back (lilv_node_as_uri (lilv_plugin_get_uri (lilv_plugins_get (plugins, i))));
    return result;
}

// The features a real host passes at instantiation, state save and restore.
struct Instance::Features
{
    // The options point at the length fields and the list points at the features array, all inside
    // this object, so it must not be copied or moved after construction. Instance holds it by
    // pointer for that reason.
    Features (UridMap& map, int maxBlockSize) : blockLength (maxBlockSize)
    {
        const LV2_URID intType = map.map (LV2_ATOM__Int);
        options[0] = { LV2_OPTIONS_INSTANCE, 0, map.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, map.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minimumLength };
        // A zeroed option ends the array, as the null pointer in list[4] ends the feature list;
        // neither is passed with a count.
        options[2] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        features[0] = { LV2_URID__map, &map.mapFeature };
        features[1] = { LV2_URID__unmap, &map.unmapFeature };
        features[2] = { LV2_OPTIONS__options, options };
        features[3] = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        for (int i = 0; i < 4; ++i)
            list[i] = &features[i];
        list[4] = nullptr;
    }

    int32_t blockLength, minimumLength = 1;
    LV2_Options_Option options[3];
    LV2_Feature features[4];
    const LV2_Feature* list[5];
};

Instance::Instance (World& w, const LilvPlugin& p, double sampleRate, int maxBlock)
    : world (w), plugin (p), maxBlockSize (maxBlock), features (std::make_unique<Features> (w.urids(), maxBlock))
{
    // On failure the instance stays null and no port is connected or activated, which the
    // destructor checks before it deactivates and frees.
    instance = lilv_plugin_instantiate (&plugin, sampleRate, features->list);
    if (instance == nullptr)
        return;

    for (auto& buffer : inputs)
        buffer.assign ((size_t) maxBlockSize, 0.0f);
    for (auto& buffer : outputs)
        buffer.assign ((size_t) maxBlockSize, 0.0f);
    // 8192 bytes in each direction, held as 1024 words of 8 bytes.
    controlIn.assign (8192 / sizeof (std::uint64_t), 0);
    controlOut.assign (8192 / sizeof (std::uint64_t), 0);

    LilvWorld* lw = world.get();
    LilvNode* audio = lilv_new_uri (lw, LV2_CORE__AudioPort);
    LilvNode* atom = lilv_new_uri (lw, LV2_ATOM__AtomPort);
    LilvNode* input = lilv_new_uri (lw, LV2_CORE__InputPort);
    int audioIn = 0, audioOut = 0;

    // Each port gets its address once, here, so the audio and control vectors must not be resized
    // later. Audio ports are filled in index order, the first two of each direction. Further audio
    // ports and ports with an unknown symbol are connected to null.
    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (&plugin); ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (&plugin, index);
        const bool isInput = lilv_port_is_a (&plugin, port, input);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (&plugin, port));
        void* data = nullptr;

        if (lilv_port_is_a (&plugin, port, audio))
            data = isInput ? (audioIn < 2 ? inputs[audioIn++].data() : nullptr) : (audioOut < 2 ? outputs[audioOut++].data() : nullptr);
        else if (lilv_port_is_a (&plugin, port, atom))
            data = isInput ? controlIn.data() : controlOut.data();
        else if (symbol == "latency")
            data = &latency;
        else if (symbol == "freeWheeling")
            data = &freeWheeling;
        else if (symbol == "enabled")
            data = &enabled;

        lilv_instance_connect_port (instance, index, data);
    }

    lilv_node_free (audio);
    lilv_node_free (atom);
    lilv_node_free (input);
    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance == nullptr)
        return;
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

// Nothing reaches the plug-in until the next run. Two sets of one property are both kept and sent
// in call order.
void Instance::setParameter (const std::string& propertyUri, float value) { pendingSets.emplace_back (propertyUri, value); }

// Expects at most maxBlockSize samples, already copied into inputs. The control input is rebuilt
// from scratch each time, so with nothing queued the plug-in gets an empty sequence instead of the
// previous messages again.
void Instance::runOnce (int numSamples)
{
    auto& map = world.urids();
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &map.mapFeature);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlIn.data()), controlIn.size() * sizeof (std::uint64_t));
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& [uri, value] : pendingSets)
    {
        LV2_Atom_Forge_Frame object;
        // Frame 0 puts each change at the start of the block, before any of its audio.
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, map.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, map.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, map.map (uri.c_str()));
        lv2_atom_forge_key (&forge, map.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }
    lv2_atom_forge_pop (&forge, &sequence);
    pendingSets.clear();

    // An output sequence starts as a chunk that says how much room it has.
    auto* out = reinterpret_cast<LV2_Atom*> (controlOut.data());
    // The plug-in overwrites this header with its own sequence, so the capacity is written again
    // before each run: 8192 bytes less the 8-byte atom header gives 8184.
    out->size = (uint32_t) (controlOut.size() * sizeof (std::uint64_t) - sizeof (LV2_Atom));
    out->type = map.map (LV2_ATOM__Chunk);

    lilv_instance_run (instance, (uint32_t) numSamples);
    readReports();
}

// Keeps patch:Set messages that name a property by URID and carry a float, and passes over other
// events. A later report for the same property replaces the earlier one.
void Instance::readReports()
{
    auto& map = world.urids();
    const LV2_URID objectType = map.map (LV2_ATOM__Object), setType = map.map (LV2_PATCH__Set);
    const LV2_URID uridType = map.map (LV2_ATOM__URID), floatType = map.map (LV2_ATOM__Float);
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (controlOut.data());

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != objectType)
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != setType)
            continue;

        // The lookup leaves a pointer untouched when its key is absent, so both start as null and
        // are tested below.
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, map.map (LV2_PATCH__property), &property, map.map (LV2_PATCH__value), &value, 0);

        if (property != nullptr && value != nullptr && property->type == uridType && value->type == floatType)
            if (const char* uri = map.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body))
                reported[uri] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
    }
}

// Takes the length from the left channel, so the right one must be at least as long. The last
// block may be short: 72000 samples in blocks of 131 make 549 full blocks and one of 81. The block
// size must be positive, and above maxBlockSize the clamped length would leave gaps, since start
// still advances by blockSize.
void Instance::process (std::vector<float>& left, std::vector<float>& right, int blockSize)
{
    const int total = (int) left.size();
    std::vector<float>* channels[2] { &left, &right };

    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min ({ blockSize, maxBlockSize, total - start });
        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (channels[ch]->data() + start, length, inputs[ch].data());
        runOnce (length);
        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (outputs[ch].data(), length, channels[ch]->data() + start);
    }
}

namespace
{
// Lives on saveState's stack while lilv collects port values; the pointers portValue returns lead
// into it.
struct PortValues
{
    UridMap& map;
    float freeWheeling, enabled;
};

const void* portValue (const char* symbol, void* userData, uint32_t* size, uint32_t* type)
{
    auto& values = *static_cast<PortValues*> (userData);
    *size = sizeof (float);
    *type = values.map.map (LV2_ATOM__Float);
    if (std::strcmp (symbol, "freeWheeling") == 0)
        return &values.freeWheeling;
    if (std::strcmp (symbol, "enabled") == 0)
        return &values.enabled;
    *size = 0;
    *type = 0;
    return nullptr;
}

// Drops port values found in a restored state, so freeWheeling and enabled keep what this host has
// set.
void ignorePortValue (const char*, void*, const void*, uint32_t, uint32_t) {}
} // namespace

// Returns an empty string when lilv gives no state or no text. The text is lilv's allocation, so
// it is copied before lilv_free.
std::string Instance::saveState (const std::string& stateUri)
{
    auto& map = world.urids();
    PortValues values { map, freeWheeling, enabled };
    LilvState* state = lilv_state_new_from_instance (&plugin, instance, &map.mapFeature, nullptr, nullptr, nullptr, nullptr,
                                                     portValue, &values, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features->list);
    if (state == nullptr)
        return {};

    char* text = lilv_state_to_string (world.get(), &map.mapFeature, &map.unmapFeature, state, stateUri.c_str(), nullptr);
    std::string result = text != nullptr ? text : "";
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

// True means that lilv parsed the text, not that the plug-in accepted it: lilv_state_restore
// returns no result to pass on.
bool Instance::restoreState (const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string (world.get(), &world.urids().mapFeature, turtle.c_str());
    if (state == nullptr)
        return false;

    lilv_state_restore (state, instance, ignorePortValue, nullptr, 0, features->list);
    lilv_state_free (state);
    return true;
}
} // namespace kr9lilv
