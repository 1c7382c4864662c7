#pragma once

#include "Lv2Ports.h"

#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>

class Kr9Processor;

// The plug-in's state as one LV2 property, <stereo URI>:StateString: the
// processor's own state bytes in the framework's base64 text, the form
// version 1.0.0 wrote, so its sessions restore. The mono plug-in uses the
// same property. Needs the host's URID map; without one nothing is saved or
// restored.
namespace kr9lv2
{
// Saves the processor's state with `values` (the pedal controls', in port
// order) in place of the parameters' own.
LV2_State_Status saveState (Kr9Processor& processor, const std::array<float, numPedalControls>& values,
                            const LV2_URID_Map* map, LV2_State_Store_Function store, LV2_State_Handle handle);

// Sets the values a valid state holds; anything else (a missing, damaged or
// foreign property) is refused with nothing changed.
LV2_State_Status restoreState (Kr9Processor& processor, const LV2_URID_Map* map,
                               LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

// The URID map among features, or nullptr.
const LV2_URID_Map* findUridMap (const LV2_Feature* const* features) noexcept;
} // namespace kr9lv2
