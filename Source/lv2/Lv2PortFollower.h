#pragma once

#include "Lv2Ports.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kr9lv2
{
// Decides when a control port's value takes effect. LV2 hosts keep their
// control ports' values themselves and restore them beside the plug-in's
// state, so the two must not fight: a port's value takes effect when the
// host changes it (and the first time it is read, for a fresh instance); a
// restored state sets the values, and they hold until a port next changes.
// A 1.0.0 session holds no values for these ports, so the ports keep their
// defaults over a restore: those must not overwrite the state's values,
// whether the host restores before it first connects and sets the ports or
// after. Plain C++, real-time safe.
class PortFollower
{
public:
    // Whether `value`, read from pedal control `control` at the start of a
    // run, is a change for the processor to take.
    bool takesEffect (uint32_t control, float value) noexcept;

    // Whether it would, without noting it: for a state saved between runs,
    // which must hold the values the next run will have. Safe beside a run
    // on another thread.
    bool wouldTakeEffect (uint32_t control, float value) const noexcept;

    // A state was restored: the value the port holds now is no change, and
    // a port not connected yet (nullptr) takes the first value it is read
    // with as no change either. Hosts that set the ports' saved values after
    // restoring the state (lilv does) set them to what the state holds.
    void stateRestored (uint32_t control, const float* port) noexcept;

private:
    enum class Known : uint8_t { never, fromNextRead, yes };

    // Atomic (relaxed) only so that a state save may read them while a run
    // writes them; a run is their only writer besides a restore, which never
    // runs beside one.
    struct Track
    {
        std::atomic<uint32_t> bits { 0 }; // compared as bits: NaN is a value like any other here
        std::atomic<Known> known { Known::never };
    };

    std::array<Track, numPedalControls> tracks {};
};
} // namespace kr9lv2
