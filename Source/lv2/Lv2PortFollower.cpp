/*
 * Remembers, per control, the bits last read from its port and reports a change when they differ.
 * takesEffect asks wouldTakeEffect and then records the value; stateRestored records without
 * reporting, or leaves a mark that makes the next read count as no change.
 */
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

bool PortFollower::wouldTakeEffect (uint32_t control, float value) const noexcept
{
    if (control >= tracks.size())
        return false;

    const auto& track = tracks[control];
    const auto known = track.known.load (std::memory_order_relaxed);
    if (known == Known::fromNextRead)
        return false;
    // Compared as bits, a port that stays at NaN is one change, not a new one each run.
    return known == Known::never || track.bits.load (std::memory_order_relaxed) != bitsOf (value);
}

bool PortFollower::takesEffect (uint32_t control, float value) noexcept
{
    // Asked before the stores below, after which the value would equal itself.
    const bool takes = wouldTakeEffect (control, value);
    if (control < tracks.size())
    {
        tracks[control].bits.store (bitsOf (value), std::memory_order_relaxed);
        tracks[control].known.store (Known::yes, std::memory_order_relaxed);
    }
    return takes;
}

void PortFollower::stateRestored (uint32_t control, const float* port) noexcept
{
    if (control >= tracks.size())
        return;

    auto& track = tracks[control];
    if (port == nullptr)
    {
        track.known.store (Known::fromNextRead, std::memory_order_relaxed);
        return;
    }
    track.bits.store (bitsOf (*port), std::memory_order_relaxed);
    track.known.store (Known::yes, std::memory_order_relaxed);
}
} // namespace kr9lv2
