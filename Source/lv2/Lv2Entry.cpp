// The module's two exports: lv2_descriptor (the stereo plug-in, then the
// mono one) and lv2ui_descriptor (the pedal's face, for both).

#include "Lv2Pedal.h"
#include "Lv2Ui.h"

#include <lv2/ui/ui.h>

#include <cstring>

namespace
{
using kr9lv2::Lv2Pedal;

// The handle is the pointer that instantiate released, so this cast holds only for handles that
// came from there and have not yet been through cleanup.
Lv2Pedal& pedal (LV2_Handle instance) { return *static_cast<Lv2Pedal*> (instance); }

// LV2 passes no user data here, so the channel count is compiled in: each count gets its own plain
// function pointer.
template <int numChannels>
LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    // The caller is a C host, which no exception may reach; a null handle tells it that
    // instantiation failed.
    try
    {
        // Ownership passes to the host here and ends in the descriptor's cleanup entry, which
        // deletes the pedal.
        return Lv2Pedal::create (numChannels, sampleRate, features).release();
    }
    catch (...)
    {
        return nullptr;
    }
}

// Save comes first, then restore, as LV2 orders the struct. It has static storage because hosts
// keep the pointer they get from extension_data.
const LV2_State_Interface stateInterface {
    [] (LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t, const LV2_Feature* const* features)
    {
        try
        {
            return pedal (instance).save (store, handle, features);
        }
        catch (...)
        {
            return LV2_STATE_ERR_UNKNOWN;
        }
    },
    [] (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t, const LV2_Feature* const* features)
    {
        try
        {
            return pedal (instance).restore (retrieve, handle, features);
        }
        catch (...)
        {
            return LV2_STATE_ERR_UNKNOWN;
        }
    },
};

template <int numChannels>
LV2_Descriptor makeDescriptor (const char* pluginUri)
{
    // The entries are positional, and the lambdas capture nothing so that they convert to C
    // function pointers. The empty one is deactivate.
    return {
        pluginUri,
        instantiate<numChannels>,
        [] (LV2_Handle instance, uint32_t port, void* data) { pedal (instance).connect (port, data); },
        [] (LV2_Handle instance) { pedal (instance).activate(); },
        [] (LV2_Handle instance, uint32_t frames) { pedal (instance).run (frames); },
        [] (LV2_Handle) {},
        [] (LV2_Handle instance) { delete &pedal (instance); },
        [] (const char* extension) -> const void*
        { return extension != nullptr && std::strcmp (extension, LV2_STATE__interface) == 0 ? &stateInterface : nullptr; },
    };
}

// Sessions store these URIs: chosen once, never changed.
const LV2_Descriptor stereoDescriptor = makeDescriptor<2> (KR9_LV2_URI);
const LV2_Descriptor monoDescriptor = makeDescriptor<1> (KR9_LV2_MONO_URI);
} // namespace

extern "C" {
// Hosts count up from 0 until they get null: here 0, 1, then null at 2.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    switch (index)
    {
        case 0: return &stereoDescriptor;
        case 1: return &monoDescriptor;
        default: return nullptr;
    }
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &kr9lv2::uiDescriptor() : nullptr;
}
}
