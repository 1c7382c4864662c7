#include "Lv2Pedal.h"

#include "Lv2State.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kr9lv2
{
std::unique_ptr<Lv2Pedal> Lv2Pedal::create (int numChannels, double sampleRate, const LV2_Feature* const* features)
{
    // The rates the other formats accept; the delay lines are sized by it.
    if (! std::isfinite (sampleRate) || sampleRate < 1000.0 || sampleRate > 1536000.0)
        return nullptr;
    return std::unique_ptr<Lv2Pedal> (new Lv2Pedal (numChannels, sampleRate, findUridMap (features)));
}

Lv2Pedal::Lv2Pedal (int numChannels, double sampleRate, const LV2_URID_Map* hostMap)
    : framework (std::make_unique<juce::ScopedJuceInitialiser_GUI>()),
      processor (std::make_unique<Kr9Processor>()),
      audio { numChannels },
      map (hostMap)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor->setBusesLayout (layout);
    processor->setRateAndBufferSizeDetails (sampleRate, (int) pieceFrames);
    processor->prepareToPlay (sampleRate, (int) pieceFrames);
    controls = std::make_unique<PedalControls> (processor->parameters);
}

Lv2Pedal::~Lv2Pedal()
{
    controls = nullptr;
    processor->releaseResources();
    processor = nullptr;
    framework = nullptr;
}

void Lv2Pedal::connect (uint32_t port, void* data) noexcept
{
    if (port <= enabledPort)
        controlPorts[port] = static_cast<const float*> (data);
    else
        for (int ch = 0; ch < audio.numChannels; ++ch)
        {
            if (port == audio.input (ch))
                inputs[(size_t) ch] = static_cast<const float*> (data);
            else if (port == audio.output (ch))
                outputs[(size_t) ch] = static_cast<float*> (data);
        }
}

void Lv2Pedal::activate() noexcept
{
    // A fresh start after a pause: no tail left over from before it.
    processor->resetNetworks();
}

void Lv2Pedal::followControlPorts() noexcept
{
    for (uint32_t control = 0; control < numPedalControls; ++control)
        if (const float* port = controlPorts[control])
            if (follower.takesEffect (control, *port))
                controls->apply (control, *port);
}

void Lv2Pedal::run (uint32_t frames) noexcept
{
    followControlPorts();

    // The host's bypass passes the input through; the pedal starts from
    // silence again when it is switched back on. An unconnected or NaN port
    // leaves the pedal on.
    const float* enabled = controlPorts[enabledPort];
    const bool bypassedNow = enabled != nullptr && *enabled < 0.5f;
    if (hostBypassed && ! bypassedNow)
        processor->resetNetworks();
    hostBypassed = bypassedNow;

    // A host that runs before connecting every audio port gets silence on
    // the outputs it did connect.
    for (int ch = 0; ch < audio.numChannels; ++ch)
        if (inputs[(size_t) ch] == nullptr || outputs[(size_t) ch] == nullptr)
        {
            silenceOutputs (frames);
            return;
        }

    for (uint32_t start = 0; start < frames; start += pieceFrames)
        renderPiece (start, std::min (pieceFrames, frames - start));
}

void Lv2Pedal::renderPiece (uint32_t start, uint32_t length) noexcept
{
    float* channels[2] {};
    for (int ch = 0; ch < audio.numChannels; ++ch)
    {
        channels[ch] = scratch[(size_t) ch].data();
        std::memcpy (channels[ch], inputs[(size_t) ch] + start, length * sizeof (float));
    }

    if (! hostBypassed)
    {
        // Wraps the scratch channels: no allocation for one or two channels.
        juce::AudioBuffer<float> buffer (channels, audio.numChannels, (int) length);
        processor->processBlock (buffer, noMidi);
    }

    for (int ch = 0; ch < audio.numChannels; ++ch)
        std::memcpy (outputs[(size_t) ch] + start, channels[ch], length * sizeof (float));
}

void Lv2Pedal::silenceOutputs (uint32_t frames) noexcept
{
    for (int ch = 0; ch < audio.numChannels; ++ch)
        if (float* out = outputs[(size_t) ch])
            std::fill (out, out + frames, 0.0f);
}

LV2_State_Status Lv2Pedal::save (LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_Feature* const* features)
{
    // The values the next run will have: a port the host has changed since
    // the last run counts already (a host may save before the plug-in ever
    // ran, and build a new instance from that state).
    std::array<float, numPedalControls> values {};
    for (uint32_t control = 0; control < numPedalControls; ++control)
    {
        values[control] = controls->current (control);
        const float* port = controlPorts[control];
        if (port != nullptr && follower.wouldTakeEffect (control, *port))
            if (const auto legal = PedalControls::legalValue (controls->parameter (control), *port))
                values[control] = *legal;
    }

    const auto* stateMap = map != nullptr ? map : findUridMap (features);
    return saveState (*processor, values, stateMap, store, handle);
}

LV2_State_Status Lv2Pedal::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                    const LV2_Feature* const* features)
{
    const auto* stateMap = map != nullptr ? map : findUridMap (features);
    const auto status = restoreState (*processor, stateMap, retrieve, handle);
    if (status == LV2_STATE_SUCCESS)
        for (uint32_t control = 0; control < numPedalControls; ++control)
            follower.stateRestored (control, controlPorts[control]);
    return status;
}
} // namespace kr9lv2
