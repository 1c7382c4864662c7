#pragma once

#include <clap/events.h>
#include <clap/ext/params.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The processor's parameters as CLAP parameters.
//
// Values a host sends are applied on whichever thread sends them (the audio
// thread while processing) without a lock or an allocation: the parameter's
// own atomic value and the atomic the processor reads are stored, and the
// parameter is marked. The rest of the framework's bookkeeping (the parameter
// tree that state saving reads, the editor's attachments) is brought in line
// on the main thread by syncHostValues().
//
// Edits made in the editor travel the other way: gesture begin, value and
// gesture end, queued without a lock for the next process or flush call to
// hand to the host.
class ClapParameterBridge : private juce::AudioProcessorParameter::Listener
{
public:
    // The parameter whose ID is footswitchId is the plug-in's bypass for hosts.
    ClapParameterBridge (juce::AudioProcessorValueTreeState& parameters, const juce::String& footswitchId);
    ~ClapParameterBridge() override;

    // The CLAP id of a parameter: the number the framework's VST3 client gives
    // it, so that both formats name a parameter alike.
    static clap_id idFor (const juce::String& parameterId);

    uint32_t count() const noexcept { return (uint32_t) slots.size(); }
    bool getInfo (uint32_t index, clap_param_info_t& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* display, uint32_t size) const;
    bool textToValue (clap_id id, const char* display, double& value) const;

    // Applies a parameter value event; ignores every other event, unknown ids
    // and NaN, and clamps values to the range. Real-time safe.
    void applyHostEvent (const clap_event_header_t& event) noexcept;
    bool hostValuesPending() const noexcept { return hostValuesWaiting.load(); }

    // Main thread: the parameter tree, the editor and the rest of the
    // framework learn the values the host set.
    void syncHostValues();

    // Hands the editor's queued edits to the host. Real-time safe.
    void sendEditorEvents (const clap_output_events_t& out, uint32_t time) noexcept;

    // Called on the main thread when an edit is queued (the host is then asked
    // for a flush).
    std::function<void()> onEditorEventQueued;

    // While it lives, changes the processor makes to its own parameters (a
    // restored state) are not sent to the host as edits.
    class ScopedQuietChanges
    {
    public:
        explicit ScopedQuietChanges (ClapParameterBridge& b) : bridge (b) { ++bridge.quietDepth; }
        ~ScopedQuietChanges() { --bridge.quietDepth; }
        ScopedQuietChanges (const ScopedQuietChanges&) = delete;
        ScopedQuietChanges& operator= (const ScopedQuietChanges&) = delete;

    private:
        ClapParameterBridge& bridge;
    };

private:
    struct Slot
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* rawValue = nullptr; // what the processor reads
        clap_id id = 0;
        bool isFootswitch = false;
        std::atomic<bool> setByHost { false };
    };

    struct EditorEvent
    {
        uint16_t type = 0;
        uint32_t slot = 0;
        double value = 0.0;
    };

    const Slot* find (clap_id id) const noexcept;
    static double plainValue (const Slot& slot);
    void queueEditorEvent (EditorEvent event);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::AudioProcessorValueTreeState& state;
    std::vector<std::unique_ptr<Slot>> slots;
    std::atomic<bool> hostValuesWaiting { false };
    int quietDepth = 0;

    // Single producer (the main thread), single consumer (process or flush).
    static constexpr int queueSize = 1024;
    juce::AbstractFifo editorQueue { queueSize };
    std::array<EditorEvent, queueSize> editorEvents;
};
