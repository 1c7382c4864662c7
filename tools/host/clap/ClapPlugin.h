#pragma once

#include "ClapEventLists.h"
#include <ClapMissingExtensions.h>
#include "ClapModule.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One CLAP plug-in instance and the host it sees: thread checks, parameter
// requests, timers and file descriptors run by pump(), and a log. A thin
// layer over the ABI: lifecycle calls are kept in order (activate once,
// processing only while active), while process, state, parameter and editor
// calls go to the plug-in as given, so tests can also hand it what a careless
// host would.
//
// The host is as strict as the hosts built on the CLAP helper library: it
// asks for the plug-in's extensions only once init has returned, and a call
// of the plug-in's that such a host would refuse or abort on (a timer or
// descriptor registered before the plug-in's extension for it is known, a
// host call on a thread the CLAP headers do not allow, a callback asked for
// that the plug-in does not implement) is reported as a broken rule.
namespace kr9clap
{
struct ParamInfo
{
    clap_id id = CLAP_INVALID_ID;
    uint32_t flags = 0;
    void* cookie = nullptr;
    std::string name, module;
    double minValue = 0, maxValue = 0, defaultValue = 0;
};

struct LogLine
{
    int severity;
    std::string message;
};

// What the plug-in asked of the host, counted.
struct HostRequests
{
    std::atomic<int> rescans { 0 }, lastRescanFlags { 0 }, clears { 0 };
    std::atomic<int> restarts { 0 }, processes { 0 }, callbacks { 0 }, flushes { 0 };
    // clap_host_tail.changed(): every call, those made on the audio thread
    // (inside process, flush or a start or stop of processing), and the
    // steady time of the block the last one came in (-1 before any).
    std::atomic<int> tailChanges { 0 }, tailChangesOnAudioThread { 0 };
    std::atomic<int64_t> lastTailChangeTime { -1 };
};

// What the plug-in told the host after a preset load (clap_host_preset_load).
struct PresetLoadReport
{
    bool loaded = false; // loaded(), else on_error()
    uint32_t locationKind = 0;
    bool hasLocation = false, hasLoadKey = false;
    std::string location, loadKey, message;
};

struct HostOptions
{
    bool offerPosixFdSupport = true;
    bool offerTimerSupport = true;
    // A host that leaves clap_host.request_callback null.
    bool offerRequestCallback = true;
    // Called, on whatever thread broke it, for each CLAP rule the plug-in
    // breaks in its calls to this host, with one line naming the call. By
    // default the line goes to stderr.
    std::function<void (const std::string&)> onRuleBroken;
    // Called on the main thread when the plug-in asks the host to rescan its
    // parameters (with the rescan flags).
    std::function<void (uint32_t)> onParamsRescan;
};

class ClapPlugin
{
public:
    // Creates and initialises the plug-in of this id (the module's first when
    // empty), or gives nothing with a one-line reason in `error`. Call from
    // the thread that is to be the main thread.
    static std::unique_ptr<ClapPlugin> create (std::shared_ptr<ClapModule> module, const std::string& pluginId, std::string& error,
                                               HostOptions options = {});
    // Tidies up as a careful host does (editor, processing, activation), then
    // destroys the plug-in.
    ~ClapPlugin();

    // Destroys the plug-in now, leaving what the host has not undone (an open
    // editor) to the plug-in. Afterwards no timer or descriptor of the
    // plug-in's may be left registered.
    void destroyNow();

    ClapPlugin (const ClapPlugin&) = delete;
    ClapPlugin& operator= (const ClapPlugin&) = delete;

    const clap_plugin_t* raw() const noexcept { return plugin; }
    const Descriptor& descriptor() const noexcept { return description; }
    const void* extension (const char* id) const;

    // Lifecycle, in the order a host keeps: false when refused or out of order.
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool isActive() const noexcept { return active; }
    // Called on the calling thread as the audio thread.
    bool startProcessing();
    void stopProcessing();
    bool isProcessing() const noexcept { return processing; }
    void reset();

    // One block on the calling thread as the audio thread. Input and output
    // may be the same channels (in place). Nothing checks that the plug-in
    // is active or processing.
    clap_process_status process (const float* const* inputs, float* const* outputs, uint32_t numChannels, uint32_t numFrames,
                                 const InputEvents& in, OutputEvents& out);

    // Parameters (clap.params); empty or false when absent or refused.
    std::vector<ParamInfo> paramInfos() const;
    std::optional<double> paramValue (clap_id id) const;
    std::optional<std::string> valueToText (clap_id id, double value) const;
    std::optional<double> textToValue (clap_id id, const std::string& text) const;
    // On the calling thread, as the audio thread when the plug-in is active.
    bool flush (const InputEvents& in, OutputEvents& out);

    // State (clap.state) through streams that move `chunk` bytes a call.
    std::optional<std::vector<uint8_t>> saveState (size_t chunk = 4096);
    bool loadState (const void* data, size_t size, size_t chunk = 4096);

    // Audio ports and their configurations.
    std::vector<clap_audio_port_info_t> audioPorts (bool input) const;
    std::vector<kr9_clap_audio_ports_config_t> audioPortsConfigs() const;
    bool selectAudioPortsConfig (clap_id configId);

    // Preset loading (clap.preset-load), on the main thread: false when
    // absent or refused. What the plug-in reports back is kept in order.
    bool loadPreset (uint32_t locationKind, const char* location, const char* loadKey);
    std::vector<PresetLoadReport> presetLoadReports() const;

    uint32_t latency() const;
    std::optional<uint32_t> tail() const; // nothing without clap.tail

    // Editor (clap.gui).
    bool guiIsApiSupported (const char* api, bool floating) const;
    bool guiCreate (const char* api, bool floating);
    void guiDestroy();
    bool guiSetScale (double scale);
    bool guiGetSize (uint32_t& width, uint32_t& height) const;
    bool guiSetSize (uint32_t width, uint32_t height);
    bool guiSetParent (unsigned long window, const char* api = CLAP_WINDOW_API_X11);
    // Any API's window, as its handle is (a Win32 HWND is a pointer).
    bool guiSetParent (const clap_window_t& window);
    bool guiShow();
    bool guiHide();
    bool guiCreated() const noexcept { return editorCreated; }

    // The main thread's share of the host's work: timers that are due, file
    // descriptors that are ready, and the callback and flush the plug-in
    // asked for. Flush output lands in mainThreadEvents().
    void pump();
    OutputEvents& mainThreadEvents() noexcept { return flushedOutput; }

    const HostRequests& requests() const noexcept { return asked; }
    // The rules the plug-in broke so far, a line each.
    std::vector<std::string> brokenRules() const;
    // The constant_mask the plug-in set on the output of the last block.
    uint64_t lastOutputConstantMask() const noexcept { return outputConstantMask; }
    std::vector<LogLine> logLines() const;
    size_t timerCount() const;
    size_t fdCount() const;

private:
    struct Timer
    {
        clap_id id;
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;
    };
    struct WatchedFd
    {
        int fd;
        uint32_t flags;
    };
    friend struct HostCallbacks;
    friend struct HostCallbacksImpl;

    // How far the plug-in has come: its extensions are known from Ready on.
    enum class Phase
    {
        creating,
        initialising,
        ready
    };

    explicit ClapPlugin (std::shared_ptr<ClapModule> module, HostOptions options);
    void queryExtensions();
    void ruleBroken (const std::string& line);
    void checkNothingLeftRegistered();

    std::shared_ptr<ClapModule> owner;
    HostOptions options;
    clap_host_t host {};
    const clap_plugin_t* plugin = nullptr;
    Descriptor description;
    std::thread::id mainThread;

    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_audio_ports_t* ports = nullptr;
    const kr9_clap_plugin_audio_ports_config_t* portsConfig = nullptr;
    const clap_plugin_latency_t* latencyExt = nullptr;
    const kr9_clap_plugin_tail_t* tailExt = nullptr;
    const clap_plugin_timer_support_t* timerExt = nullptr;
    const kr9_clap_plugin_posix_fd_support_t* fdExt = nullptr;
    const kr9_clap_plugin_preset_load_t* presetLoadExt = nullptr;

    std::atomic<Phase> phase { Phase::creating };
    std::atomic<bool> active { false }, processing { false };
    uint64_t outputConstantMask = 0;
    bool editorCreated = false;
    std::atomic<int64_t> steadyTime { 0 };
    std::atomic<bool> flushWanted { false }, callbackWanted { false };
    HostRequests asked;
    OutputEvents flushedOutput;
    InputEvents noEvents;

    mutable std::mutex hostMutex; // timers, fds and the log, which any thread may touch
    std::vector<Timer> timers;
    clap_id nextTimerId = 1;
    std::vector<WatchedFd> fds;
    std::vector<LogLine> log;
    std::vector<PresetLoadReport> presetReports;
    mutable std::mutex rulesMutex;
    std::vector<std::string> rulesBroken;
};
} // namespace kr9clap
