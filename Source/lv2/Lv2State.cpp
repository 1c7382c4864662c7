#include "Lv2State.h"

#include "PluginProcessor.h"
#include "StateStore.h"

#include <lv2/atom/atom.h>

#include <cstring>
#include <limits>

namespace kr9lv2
{
namespace
{
const char* const stateKey = KR9_LV2_URI ":StateString";
} // namespace

const LV2_URID_Map* findUridMap (const LV2_Feature* const* features) noexcept
{
    if (features == nullptr)
        return nullptr;

    for (auto* const* feature = features; *feature != nullptr; ++feature)
        if ((*feature)->URI != nullptr && std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*feature)->data);

    return nullptr;
}

LV2_State_Status saveState (Kr9Processor& processor, const std::array<float, numPedalControls>& values,
                            const LV2_URID_Map* map, LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (map == nullptr || map->map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    if (store == nullptr)
        return LV2_STATE_ERR_UNKNOWN;

    // A copy of the parameter tree: the running processor is left as it is.
    auto tree = processor.parameters.copyState();
    for (uint32_t control = 0; control < numPedalControls; ++control)
    {
        auto parameter = tree.getChildWithProperty ("id", pedalParameterIds[control]);
        if (parameter.isValid())
            parameter.setProperty ("value", values[control], nullptr);
    }
    juce::MemoryBlock bytes;
    kr9::saveState (tree, bytes);
    const auto text = bytes.toBase64Encoding();

    return store (handle, map->map (map->handle, stateKey), text.toRawUTF8(), text.getNumBytesAsUTF8() + 1,
                  map->map (map->handle, LV2_ATOM__String), LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status restoreState (Kr9Processor& processor, const LV2_URID_Map* map,
                               LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (map == nullptr || map->map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    if (retrieve == nullptr)
        return LV2_STATE_ERR_UNKNOWN;

    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* value = retrieve (handle, map->map (map->handle, stateKey), &size, &type, &flags);
    if (value == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != map->map (map->handle, LV2_ATOM__String) || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return LV2_STATE_ERR_BAD_TYPE;

    // The text up to its terminator, or its whole size where a host left
    // the terminator off.
    const auto* chars = static_cast<const char*> (value);
    const auto length = ::strnlen (chars, size);
    const auto text = juce::String::fromUTF8 (chars, (int) length);

    juce::MemoryBlock bytes;
    if (text.isEmpty() || ! bytes.fromBase64Encoding (text) || bytes.isEmpty())
        return LV2_STATE_ERR_UNKNOWN;

    if (! kr9::restoreState (processor.parameters, bytes.getData(), (int) bytes.getSize()))
        return LV2_STATE_ERR_UNKNOWN;
    return LV2_STATE_SUCCESS;
}
} // namespace kr9lv2
