#include "Lv2State.h"

#include "PluginProcessor.h"
#include "StateStore.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kr9lv2
{
namespace
{
const char* const stateKey = KR9_LV2_URI ":StateString";

// Far more than any state the pedal writes; what a session may hold.
constexpr size_t largestState = 1 << 20;

// The framework's base64 text is the byte count, a dot and the characters.
// Its decoder sizes the block from the count before it reads a character, so
// a count the characters cannot fill (or one that overflows an int) would
// have it allocate whatever the text claims: such text is refused first.
bool countFitsCharacters (const char* chars, size_t length)
{
    const auto* dot = static_cast<const char*> (std::memchr (chars, '.', length));
    if (dot == nullptr || dot == chars || dot - chars > 7)
        return false;

    size_t count = 0;
    for (const auto* c = chars; c < dot; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        count = count * 10 + (size_t) (*c - '0');
    }
    const auto characters = length - (size_t) (dot + 1 - chars);
    return count <= largestState && count * 8 <= characters * 6;
}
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

    // The state's text is plain ASCII. The framework's base64 decoder walks
    // its input as UTF-8 and reads past the end of text that is not well
    // formed UTF-8, so anything but ASCII is refused before it is read.
    if (std::any_of (chars, chars + length, [] (char c) { return (unsigned char) c >= 0x80; })
        || ! countFitsCharacters (chars, length))
        return LV2_STATE_ERR_UNKNOWN;
    const auto text = juce::String::fromUTF8 (chars, (int) length);

    juce::MemoryBlock bytes;
    if (text.isEmpty() || ! bytes.fromBase64Encoding (text) || bytes.isEmpty())
        return LV2_STATE_ERR_UNKNOWN;

    if (! kr9::restoreState (processor.parameters, bytes.getData(), (int) bytes.getSize()))
        return LV2_STATE_ERR_UNKNOWN;
    return LV2_STATE_SUCCESS;
}
} // namespace kr9lv2
