#pragma once

#include "ClapEditorHost.h"
#include "ClapFdWatch.h"
#include <ClapMissingExtensions.h>
#include "ClapParameterBridge.h"
#include "ClapThreadRules.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>

// Named but not defined here: unique_ptr can hold an incomplete type as long as the constructor
// and destructor of ClapPedal are defined where Kr9Processor is complete.
class Kr9Processor;

// One instance of the pedal as a CLAP plug-in: the processor the other
// formats run, driven through the CLAP calls. Every call checks that it
// comes on the thread and in the state the CLAP rules allow, and refuses it
// otherwise.
class ClapPedal
{
public:
    static const clap_plugin_t* create (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
    static ClapPedal* from (const clap_plugin_t* plugin);

    // Lifecycle.
    bool init();
    void destroy();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process_t& process);
    void onMainThread();
    const void* getExtension (const char* id) const;

    // Parameters.
    uint32_t parameterCount() const;
    // The index runs below parameterCount(); the value and text calls take the clap_id reported
    // here instead.
    bool parameterInfo (uint32_t index, clap_param_info_t& info) const;
    bool parameterValue (clap_id id, double& value) const;
    bool parameterText (clap_id id, double value, char* display, uint32_t size) const;
    bool parameterFromText (clap_id id, const char* display, double& value) const;
    void flush (const clap_input_events_t* in, const clap_output_events_t* out);

    // State.
    bool saveState (const clap_ostream_t* stream);
    bool loadState (const clap_istream_t* stream);

    // A factory preset, by the location and key its discovery gave
    // (clap.preset-load); tells the host it loaded, or why not.
    bool loadPreset (uint32_t locationKind, const char* location, const char* loadKey);

    // Audio ports, their configurations, latency and tail.
    uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;
    uint32_t portConfigCount() const;
    bool portConfig (uint32_t index, kr9_clap_audio_ports_config_t& config) const;
    // CLAP lets a host call this only while the plug-in is deactivated.
    bool selectPortConfig (clap_id configId);
    uint32_t latency() const;
    uint32_t tail() const;

    // The editor.
    bool guiSupports (const char* api, bool isFloating) const;
    bool guiPreferredApi (const char** api, bool* isFloating) const;
    bool guiCreate (const char* api, bool isFloating);
    void guiDestroy();
    bool guiSetScale (double scale);
    bool guiGetSize (uint32_t* width, uint32_t* height) const;
    bool guiCanResize() const;
    bool guiAdjustSize (uint32_t* width, uint32_t* height) const;
    bool guiSetSize (uint32_t width, uint32_t height);
    bool guiSetParent (const clap_window_t* window);
    bool guiShow();
    bool guiHide();
    void onTimer (clap_id timerId);
    void onFd (int fd);

private:
    ClapPedal (const clap_host_t& host, const clap_plugin_descriptor_t& descriptor);
    // Private, so nothing outside the class can delete an instance.
    ~ClapPedal();

    bool onMain() const { return threads != nullptr && threads->onMainThread(); }
    bool onAudio() const { return threads != nullptr && threads->onAudioThread(); }
    void runSlice (float* const* channels, int numChannels, uint32_t start, uint32_t length);
    void askHostForFlush();
    // The processor's own state path, as a saved state or a preset comes in.
    bool restoreState (const void* data, int size);
    void askForMainThreadCallback();
    // The tail the host is told of: the decay's ring, none while the
    // footswitch passes the input through.
    uint32_t currentTail() const;
    // Audio thread: tells the host when the tail differs from the one it was
    // last told of (a Decay or footswitch change, from the host, the editor
    // or a restored state), once per change.
    void tellHostIfTailChanged() noexcept;
    // Registers the message timer and the framework's descriptors with the
    // host, once; undone by destroy.
    void startMessageDispatch();

    clap_plugin_t plugin {};
    const clap_host_t& host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const kr9_clap_host_preset_load_t* hostPresetLoad = nullptr;
    const kr9_clap_host_tail_t* hostTail = nullptr;

    // Declared ahead of the other owned objects because members die in reverse order: the JUCE
    // initialiser outlasts the processor, parameters and editor.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    std::unique_ptr<ClapThreadRules> threads;
    std::unique_ptr<Kr9Processor> processor;
    std::unique_ptr<ClapParameterBridge> parameters;
    std::unique_ptr<ClapEditorHost> editor;
    std::optional<clap_id> registerTimer (uint32_t periodMs);
    void unregisterTimer (std::optional<clap_id>& timer);

    std::optional<clap_id> idleTimer, editorTimer;
    std::unique_ptr<ClapFdWatch> fdWatch;
    bool dispatchStarted = false;
    std::atomic<float>* footswitch = nullptr; // the raw value the processor reads
    std::atomic<float>* decay = nullptr;
    // What the tail was worked out from when the host was last told of it;
    // set on activation, then the audio thread's.
    float tailDecay = 0.0f;
    bool tailBypassed = false;
    uint32_t toldTail = 0;

    bool active = false;
    // Atomic because CLAP starts and stops processing on the audio thread, while main-thread calls
    // may need to read it.
    std::atomic<bool> processing { false };
    double sampleRate = 44100.0;
    int numChannels = 2; // the selected port configuration: 2 or 1
    juce::MidiBuffer noMidi;
};

// The extension table for an id, or nullptr (ClapPedalExtensions.cpp).
const void* kr9ClapExtension (const char* id);
