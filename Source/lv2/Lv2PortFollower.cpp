#include "Lv2PortFollower.h"

#include <cstring>

namespace kr9lv2
{
namespace
{
uint32_t bitsOf (float value) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}
} // namespace

bool PortFollower::takesEffect (uint32_t control, float value) noexcept
{
    if (control >= tracks.size())
        return false;

    auto& track = tracks[control];
    const auto bits = bitsOf (value);
    const auto before = track.known;
    const bool same = before == Known::yes && track.bits == bits;
    track.bits = bits;
    track.known = Known::yes;
    return before != Known::fromNextRead && ! same;
}

void PortFollower::stateRestored (uint32_t control, const float* port) noexcept
{
    if (control >= tracks.size())
        return;

    auto& track = tracks[control];
    if (port == nullptr)
    {
        track.known = Known::fromNextRead;
        return;
    }
    track.bits = bitsOf (*port);
    track.known = Known::yes;
}
} // namespace kr9lv2
