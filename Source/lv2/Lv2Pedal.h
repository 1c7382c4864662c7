#pragma once

#include "Lv2PedalControls.h"
#include "Lv2PortFollower.h"
#include "Lv2Ports.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class Kr9Processor;

namespace kr9lv2
{
// One instance of the pedal as an LV2 plug-in, stereo or mono: the processor
// the other formats run, its knobs as control ports. Needs no host feature
// to run; the URID map, where a host offers one, carries the state.
class Lv2Pedal
{
public:
    // Nothing when the sample rate is unusable.
    static std::unique_ptr<Lv2Pedal> create (int numChannels, double sampleRate, const LV2_Feature* const* features);
    ~Lv2Pedal();

    void connect (uint32_t port, void* data) noexcept;
    void activate() noexcept;
    void run (uint32_t frames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_Feature* const* features);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                              const LV2_Feature* const* features);

private:
    Lv2Pedal (int numChannels, double sampleRate, const LV2_URID_Map* map);

    void followControlPorts() noexcept;
    void renderPiece (uint32_t start, uint32_t length) noexcept;
    void silenceOutputs (uint32_t frames) noexcept;

    // The framework first, the processor after it, and gone in that order's
    // reverse.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    std::unique_ptr<Kr9Processor> processor;
    std::unique_ptr<PedalControls> controls;
    PortFollower follower;

    const AudioPorts audio;
    const LV2_URID_Map* map;

    std::array<const float*, enabledPort + 1> controlPorts {};
    std::array<const float*, 2> inputs {};
    std::array<float*, 2> outputs {};

    // The audio goes through here in pieces of this many frames: any block
    // size works without knowing the host's largest, and inputs and outputs
    // may share buffers however the host likes.
    static constexpr uint32_t pieceFrames = 256;
    std::array<std::array<float, pieceFrames>, 2> scratch {};

    bool hostBypassed = false;
    juce::MidiBuffer noMidi;
};
} // namespace kr9lv2
