/*
 * Plays the part of an LV2 host for the tests, on top of lilv. A World loads the bundles on one
 * path and owns the URID map its instances share. An Instance prepares buffers and control values,
 * instantiates the plug-in, optionally restores a state, then connects the ports and activates.
 * The control input ports point straight at the host's floats, so setting a control, restoring
 * port values and loading a preset all write to the same map, which the plug-in reads at its next
 * run. An Instance keeps references to its World and plug-in, so the World must outlive it.
 */
#include "LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kr9lilv
{
class UridMap
{
public:
    // Both C structs carry `this` as their handle, and the captureless lambdas turn it back into
    // the object. The map must therefore stay at one address while a plug-in holds a feature;
    // World keeps it on the heap.
    UridMap()
    {
        mapFeature = { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
        unmapFeature = { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid) { return static_cast<UridMap*> (self)->unmap (urid); } };
    }

    // A known URI gets its old number back, a new one the next: the first URI becomes 1, the
    // second 2. Numbering from 1 keeps 0 free, which LV2 reserves for "no URID".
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
    // The two containers mirror each other: `ids[u] == n` exactly when `uris[n - 1] == u`. Entries
    // are not removed, so a URID keeps its meaning as long as the World lives.
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

// The path option has to be set before lilv_world_load_all, which is what searches it; set later,
// the search would have covered lilv's default folders instead.
World::World (const std::string& lv2Path) : world (lilv_world_new()), map (std::make_unique<UridMap>())
{
    LilvNode* path = lilv_new_string (world, lv2Path.c_str());
    lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free (path);
    lilv_world_load_all (world);
}

World::~World() { lilv_world_free (world); }

// Null when no loaded bundle has the URI. The plug-in belongs to the world, so the caller must not
// free it; the node serves the lookup alone.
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
    // The options point at this object's own blockLength and minimumLength, and the list at its
    // own features, so a copy or move would leave pointers to the old object. Instance holds it by
    // unique_ptr for its whole life. With a still empty map, the Int type gets URID 1, the maximum
    // length 2 and the minimum 3.
    Features (UridMap& map, int largestBlock) : blockLength (largestBlock)
    {
        const LV2_URID intType = map.map (LV2_ATOM__Int);
        options[0] = { LV2_OPTIONS_INSTANCE, 0, map.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, map.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minimumLength };
        // The zeroed entry ends the options array, as the null pointer ends the feature list: the
        // plug-in gets no count for either.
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
    // A list with nothing but its terminator, for a host that offers no feature.
    const LV2_Feature* none[1] { nullptr };
};

namespace
{
// What a host does with the port values of a state it restores: sets them.
void setPortValue (const char* symbol, void* userData, const void* value, uint32_t size, uint32_t)
{
    auto& controls = *static_cast<std::map<std::string, float>*> (userData);
    const auto found = controls.find (symbol);
    // Values for symbols that are not control inputs here are dropped, and so is one that is not
    // the size of a float. Writing into the existing node keeps the address the port is connected
    // to.
    if (found != controls.end() && size == sizeof (float))
        found->second = *static_cast<const float*> (value);
}

void ignorePortValue (const char*, void*, const void*, uint32_t, uint32_t) {}
} // namespace

// The port scan comes first because connectPorts needs every buffer and control value in place. A
// state given in the options is restored between instantiation and connection, so its port values
// are already in `controls` when the plug-in first sees the ports.
Instance::Instance (World& w, const LilvPlugin& p, double sampleRate, int maxBlock, const Options& options)
    : world (w), plugin (p), maxBlockSize (maxBlock), features (std::make_unique<Features> (w.urids(), maxBlock))
{
    LilvWorld* lw = world.get();
    LilvNode* audio = lilv_new_uri (lw, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri (lw, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri (lw, LV2_CORE__InputPort);

    // The host's own values for the control inputs: each port's default.
    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (&plugin); ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (&plugin, index);
        const bool isInput = lilv_port_is_a (&plugin, port, input);
        if (lilv_port_is_a (&plugin, port, audio))
            (isInput ? inputs : outputs).emplace_back ((size_t) maxBlockSize, 0.0f);
        else if (lilv_port_is_a (&plugin, port, control) && isInput)
        {
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range (&plugin, port, &defaultValue, nullptr, nullptr);
            // The symbol node belongs to the port and is not freed, while the default is the
            // caller's to free. A port without a default starts at 0.
            controls[lilv_node_as_string (lilv_port_get_symbol (&plugin, port))] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
            lilv_node_free (defaultValue);
        }
    }
    lilv_node_free (audio);
    lilv_node_free (control);
    lilv_node_free (input);

    instance = lilv_plugin_instantiate (&plugin, sampleRate, options.offerFeatures ? features->list : features->none);
    // Leaves the instance null, which isValid() reports and the destructor checks.
    if (instance == nullptr)
        return;

    if (! options.stateBeforeConnecting.empty())
        restoreState (options.stateBeforeConnecting);

    connectPorts();
    lilv_instance_activate (instance);
}

// Walks the ports in the same order as the constructor, so the nth audio input gets the nth input
// buffer, and likewise for outputs. A port that is neither audio nor a control input is connected
// to null. The addresses handed over stay in use until the instance is freed, so the buffers must
// not be resized afterwards.
void Instance::connectPorts()
{
    LilvWorld* lw = world.get();
    LilvNode* audio = lilv_new_uri (lw, LV2_CORE__AudioPort);
    LilvNode* input = lilv_new_uri (lw, LV2_CORE__InputPort);
    size_t audioIn = 0, audioOut = 0;

    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (&plugin); ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (&plugin, index);
        const bool isInput = lilv_port_is_a (&plugin, port, input);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (&plugin, port));
        void* data = nullptr;

        if (lilv_port_is_a (&plugin, port, audio))
            data = isInput ? inputs[audioIn++].data() : outputs[audioOut++].data();
        else if (const auto found = controls.find (symbol); found != controls.end())
            data = &found->second;

        lilv_instance_connect_port (instance, index, data);
    }

    lilv_node_free (audio);
    lilv_node_free (input);
}

// Deactivation has to come before the free. The features, buffers and controls are members,
// destroyed after this body, so they are still there for both calls.
Instance::~Instance()
{
    if (instance == nullptr)
        return;
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

// An unknown symbol throws std::out_of_range instead of adding an entry that no port would point
// at.
void Instance::setControl (const std::string& symbol, float value) { controls.at (symbol) = value; }

float Instance::control (const std::string& symbol) const { return controls.at (symbol); }

// With 72000 frames and a block size of 131 this makes 549 full runs and a last one of 81 frames.
// Channels beyond the plug-in's inputs are left as they are, and an empty set of channels runs
// nothing.
void Instance::process (Channels& channels, int blockSize)
{
    const int total = channels.empty() ? 0 : (int) channels[0].size();
    const size_t count = std::min (channels.size(), inputs.size());

    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min ({ blockSize, maxBlockSize, total - start });
        for (size_t ch = 0; ch < count; ++ch)
            std::copy_n (channels[ch].data() + start, length, inputs[ch].data());
        lilv_instance_run (instance, (uint32_t) length);
        for (size_t ch = 0; ch < count; ++ch)
            std::copy_n (outputs[ch].data(), length, channels[ch].data() + start);
    }
}

namespace
{
struct PortValues
{
    UridMap& map;
    const std::map<std::string, float>& controls;
};

// Called back by lilv for each port value while it builds the state. A symbol without a held value
// answers null with size and type 0.
const void* portValue (const char* symbol, void* userData, uint32_t* size, uint32_t* type)
{
    auto& values = *static_cast<PortValues*> (userData);
    const auto found = values.controls.find (symbol);
    if (found == values.controls.end())
    {
        *size = 0;
        *type = 0;
        return nullptr;
    }
    *size = sizeof (float);
    *type = values.map.map (LV2_ATOM__Float);
    return &found->second;
}
} // namespace

// Empty when lilv can make no state or no text of it. The port values come from `controls`, the
// rest from the plug-in's own save. The full feature list is passed even to an instance created
// without features.
std::string Instance::saveState (const std::string& stateUri)
{
    auto& map = world.urids();
    PortValues values { map, controls };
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

// True means that lilv could parse the text, not that the plug-in accepted it: lilv_state_restore
// returns nothing. Without `setPortValues` the plug-in still gets its properties, but `controls`
// stays as it was.
bool Instance::restoreState (const std::string& turtle, bool setPortValues)
{
    LilvState* state = lilv_state_new_from_string (world.get(), &world.urids().mapFeature, turtle.c_str());
    if (state == nullptr)
        return false;

    if (setPortValues)
        lilv_state_restore (state, instance, setPortValue, &controls, 0, features->list);
    else
        lilv_state_restore (state, instance, ignorePortValue, nullptr, 0, features->list);
    lilv_state_free (state);
    return true;
}

bool Instance::loadPreset (const std::string& presetUri)
{
    LilvNode* preset = lilv_new_uri (world.get(), presetUri.c_str());
    // Reads the preset's own data into the world first; until then lilv may know little more than
    // that the preset exists, and could build no state from it.
    lilv_world_load_resource (world.get(), preset);
    LilvState* state = lilv_state_new_from_world (world.get(), &world.urids().mapFeature, preset);
    lilv_node_free (preset);
    if (state == nullptr)
        return false;

    lilv_state_restore (state, instance, setPortValue, &controls, 0, features->list);
    lilv_state_free (state);
    return true;
}
} // namespace kr9lilv
