// libFuzzer target for the LV2 plug-in's state restore, through the plug-in's
// own descriptor as a host reaches it. The first byte picks the type and
// flags the host's retrieve function reports for the state property; the rest
// is the property's value, as a host read it from a saved session. A restore
// that fails must change nothing; one that succeeds must leave legal values
// that save back as a state the plug-in restores to the same values.
#include "StateRestoreCheck.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
[[noreturn]] void fail (const std::string& problem)
{
    kr9fuzz::fail ("LV2 state restore", problem);
}

struct UridMap
{
    std::map<std::string, LV2_URID> ids;

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }
};

// What a host's retrieve function hands the plug-in for the one property it asks for.
struct Property
{
    LV2_URID key = 0;
    std::vector<char> value;
    uint32_t type = 0;
    uint32_t flags = 0;
    bool present = true;

    static const void* retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        const auto& property = *static_cast<const Property*> (handle);
        if (key != property.key || ! property.present)
            return nullptr;
        *size = property.value.size();
        *type = property.type;
        *flags = property.flags;
        return property.value.data();
    }

    static LV2_State_Status store (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags)
    {
        auto& property = *static_cast<Property*> (handle);
        property.key = key;
        property.value.assign (static_cast<const char*> (value), static_cast<const char*> (value) + size);
        property.type = type;
        property.flags = flags;
        return LV2_STATE_SUCCESS;
    }
};

struct Session
{
    UridMap uridMap;
    LV2_URID_Map mapFeature { &uridMap, UridMap::map };
    LV2_Feature map { LV2_URID__map, &mapFeature };
    const LV2_Feature* features[2] { &map, nullptr };
    const LV2_Descriptor* descriptor = lv2_descriptor (0);
    LV2_Handle instance = descriptor->instantiate (descriptor, 48000.0, "", features);
    const auto* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    }
    // Decodes saved states, to read the values they hold.
    juce::ScopedJuceInitialiser_GUI juce;
    Kr9Processor reader;

    Property save()
    {
        Property saved;
        if (stateInterface()->save (instance, Property::store, &saved, 0, features) != LV2_STATE_SUCCESS)
            fail ("saving failed");
        return saved;
    }

    std::array<float, 4> valuesIn (const Property& saved)
    {
        juce::MemoryBlock bytes;
        const std::string text (saved.value.data(), ::strnlen (saved.value.data(), saved.value.size()));
        if (! bytes.fromBase64Encoding (text) || ! kr9::restoreState (reader.parameters, bytes.getData(), (int) bytes.getSize()))
            fail ("the saved state does not restore: " + text);
        return kr9fuzz::rawValues (reader);
    }
};

Session& session()
{
    static Session instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;

    auto& s = session();
    const auto before = s.save();

    // The types a host may report: the right one, a near miss, none, any.
    const char* const types[] { LV2_ATOM__String, LV2_ATOM__Chunk, LV2_ATOM__Path, nullptr };
    Property property;
    property.key = before.key;
    property.type = types[data[0] & 3] != nullptr ? UridMap::map (&s.uridMap, types[data[0] & 3]) : data[0];
    property.flags = (data[0] >> 2) & 3;
    property.present = (data[0] & 0x80) == 0;
    property.value.assign (data + 1, data + size);

    const auto status = s.stateInterface()->restore (s.instance, Property::retrieve, &property, 0, s.features);
    const auto after = s.save();

    if (status != LV2_STATE_SUCCESS)
    {
        if (after.value != before.value)
            fail ("a refused restore changed the state from " + kr9fuzz::describe (s.valuesIn (before)) + " to "
                  + kr9fuzz::describe (s.valuesIn (after)));
        return 0;
    }

    const auto values = s.valuesIn (after);
    if (const auto problem = kr9fuzz::checkLegal (values); ! problem.empty())
        fail (problem);

    auto again = after;
    if (s.stateInterface()->restore (s.instance, Property::retrieve, &again, 0, s.features) != LV2_STATE_SUCCESS)
        fail ("the plug-in's own saved state was refused");
    if (s.save().value != after.value)
        fail ("the saved state did not save back identically");
    return 0;
}
