/*
 * Gives a CLAP plug-in the functions it calls its host through. install() fills the clap_host_t
 * and stores the owning ClapPlugin in host_data, from which the callbacks find their state again;
 * extension() hands out the function tables. Many callbacks first check the calling thread and the
 * owner's phase, report a broken rule and carry on. Requests are counted in `asked` or raised as
 * flags for the owner's code to act on later, while timers, descriptors, log lines and preset
 * reports go into lists guarded by hostMutex.
 */
#include "ClapHostCallbacks.h"

#include "ClapPlugin.h"
#include "ClapThreads.h"

#include <clap/ext/thread-check.h>

#include <algorithm>
#include <cstring>

namespace kr9clap
{
namespace
{
// Relies on install() having set host_data, and on the ClapPlugin still living at that address
// whenever the plug-in calls.
ClapPlugin& ownerOf (const clap_host_t* host) { return *static_cast<ClapPlugin*> (host->host_data); }
} // namespace

// Defined as a friend so the callbacks reach the plug-in's host state.
struct HostCallbacksImpl
{
    static bool isMainThread (const clap_host_t* host)
    {
        // While an audio scope is active, even the thread with the main thread's id does not count
        // as main. One thread can thus play both roles in turn, but not both at once.
        return std::this_thread::get_id() == ownerOf (host).mainThread && ! AudioThreadScope::active();
    }

    static bool isAudioThread (const clap_host_t*) { return AudioThreadScope::active(); }

    // The checks a strict host makes of each call; a broken rule is reported
    // and the call then goes on as a lenient host would take it.
    static void mustBeOnMainThread (const clap_host_t* host, const char* call)
    {
        if (! isMainThread (host))
            ownerOf (host).ruleBroken (std::string (call) + " called off the main thread");
    }

    static void mustNotBeOnAudioThread (const clap_host_t* host, const char* call)
    {
        if (isAudioThread (host))
            ownerOf (host).ruleBroken (std::string (call) + " called on the audio thread");
    }

    // Reports a call that comes too early and returns false, so that mustReceive() does not go on
    // to judge extension pointers the host has not looked up yet.
    static bool extensionsKnown (const clap_host_t* host, const char* call)
    {
        auto& self = ownerOf (host);
        switch (self.phase.load())
        {
            case ClapPlugin::Phase::creating:
                self.ruleBroken (std::string (call) + " called from create_plugin, before init");
                return false;
            case ClapPlugin::Phase::initialising:
                self.ruleBroken (std::string (call) + " called from init, before the host has looked up the plug-in's extensions");
                return false;
            case ClapPlugin::Phase::ready:
                break;
        }
        return true;
    }

    // A request whose answer the plug-in must be there to receive.
    static void mustReceive (const clap_host_t* host, const char* call, bool received, const char* receiver)
    {
        // One call gives at most one report here: either it came too early, or it came in the
        // ready phase with no receiver. `received` is worked out by the caller and counts for
        // nothing before that phase.
        if (extensionsKnown (host, call) && ! received)
            ownerOf (host).ruleBroken (std::string (call) + " called without providing " + receiver + " to receive it");
    }

    static void rescan (const clap_host_t* host, clap_param_rescan_flags flags)
    {
        auto& self = ownerOf (host);
        mustBeOnMainThread (host, "clap_host_params.rescan()");
        mustReceive (host, "clap_host_params.rescan()", self.params != nullptr, "clap_plugin_params");
        // Other rescan flags are accepted while the plug-in is active; CLAP_PARAM_RESCAN_ALL needs
        // it deactivated first.
        if ((flags & CLAP_PARAM_RESCAN_ALL) != 0 && self.active)
            self.ruleBroken ("clap_host_params.rescan(CLAP_PARAM_RESCAN_ALL) called while the plug-in is active");
        // Recorded even when a rule was broken above. lastRescanFlags keeps the latest call's
        // flags, not a union of them.
        self.asked.rescans.fetch_add (1);
        self.asked.lastRescanFlags.store ((int) flags);
        // Runs on the calling thread, after the counters are updated, so the handler already sees
        // this request in them.
        if (self.options.onParamsRescan)
            self.options.onParamsRescan (flags);
    }

    static void clear (const clap_host_t* host, clap_id, clap_param_clear_flags)
    {
        mustBeOnMainThread (host, "clap_host_params.clear()");
        ownerOf (host).asked.clears.fetch_add (1);
    }

    static void requestFlush (const clap_host_t* host)
    {
        auto& self = ownerOf (host);
        // The audio thread is the one place this is barred from, so main-thread use is not
        // demanded as it is for rescan() and clear().
        mustNotBeOnAudioThread (host, "clap_host_params.request_flush()");
        mustReceive (host, "clap_host_params.request_flush()", self.params != nullptr && self.params->flush != nullptr,
                     "clap_plugin_params.flush()");
        self.asked.flushes.fetch_add (1);
        // Repeated requests leave the same single flag set, while the counter above tells how many
        // there were.
        self.flushWanted.store (true);
    }

    static bool registerTimer (const clap_host_t* host, uint32_t periodMs, clap_id* timerId)
    {
        auto& self = ownerOf (host);
        mustBeOnMainThread (host, "clap_host_timer_support.register_timer()");
        mustReceive (host, "clap_host_timer_support.register_timer()", self.timerExt != nullptr && self.timerExt->on_timer != nullptr,
                     "clap_plugin_timer_support.on_timer()");
        // With nowhere to write the id, the plug-in could not unregister the timer later, so none
        // is made.
        if (timerId == nullptr)
            return false;
        const std::lock_guard<std::mutex> lock (self.hostMutex);
        // A period of 0 becomes 1 ms, so that adding the period to a due time moves it forward.
        const auto period = std::chrono::milliseconds (std::max<uint32_t> (periodMs, 1));
        *timerId = self.nextTimerId++;
        // The first due time is one full period away: a 16 ms timer registered now is due in 16
        // ms, not at once.
        self.timers.push_back ({ *timerId, period, std::chrono::steady_clock::now() + period });
        return true;
    }

    static bool unregisterTimer (const clap_host_t* host, clap_id timerId)
    {
        auto& self = ownerOf (host);
        mustBeOnMainThread (host, "clap_host_timer_support.unregister_timer()");
        const std::lock_guard<std::mutex> lock (self.hostMutex);
        // The change in size is the answer: removing a known id from three timers leaves two and
        // returns true, an unknown id leaves three and returns false.
        const auto before = self.timers.size();
        self.timers.erase (std::remove_if (self.timers.begin(), self.timers.end(), [&] (const auto& t) { return t.id == timerId; }),
                           self.timers.end());
        return self.timers.size() != before;
    }

    static bool registerFd (const clap_host_t* host, int fd, kr9_clap_posix_fd_flags_t flags)
    {
        auto& self = ownerOf (host);
        mustBeOnMainThread (host, "clap_host_posix_fd_support.register_fd()");
        mustReceive (host, "clap_host_posix_fd_support.register_fd()", self.fdExt != nullptr && self.fdExt->on_fd != nullptr,
                     "clap_plugin_posix_fd_support.on_fd()");
        const std::lock_guard<std::mutex> lock (self.hostMutex);
        // Refusing a descriptor that is already listed keeps one entry for each, which lets
        // modifyFd() stop at its first match. Its flags are changed through modifyFd() instead.
        if (fd < 0 || std::any_of (self.fds.begin(), self.fds.end(), [&] (const auto& w) { return w.fd == fd; }))
            return false;
        self.fds.push_back ({ fd, flags });
        return true;
    }

    static bool modifyFd (const clap_host_t* host, int fd, kr9_clap_posix_fd_flags_t flags)
    {
        auto& self = ownerOf (host);
        mustBeOnMainThread (host, "clap_host_posix_fd_support.modify_fd()");
        const std::lock_guard<std::mutex> lock (self.hostMutex);
        for (auto& watched : self.fds)
            if (watched.fd == fd)
            {
                // The new flags replace the old ones: a descriptor watched for reading and then
                // modified to writing is no longer watched for reading.
                watched.flags = flags;
                return true;
            }
        return false;
    }

    static bool unregisterFd (const clap_host_t* host, int fd)
    {
        auto& self = ownerOf (host);
        mustBeOnMainThread (host, "clap_host_posix_fd_support.unregister_fd()");
        const std::lock_guard<std::mutex> lock (self.hostMutex);
        const auto before = self.fds.size();
        self.fds.erase (std::remove_if (self.fds.begin(), self.fds.end(), [&] (const auto& w) { return w.fd == fd; }), self.fds.end());
        return self.fds.size() != before;
    }

    static void log (const clap_host_t* host, kr9_clap_log_severity severity, const char* message)
    {
        auto& self = ownerOf (host);
        // No thread is demanded here, so lines may come from several at once and the lock keeps
        // the list whole. A null message is stored as empty text, and once 1000 lines are held
        // further ones are dropped.
        const std::lock_guard<std::mutex> lock (self.hostMutex);
        // Bounded, so a plug-in that logs every block cannot fill memory.
        if (self.log.size() < 1000)
            self.log.push_back ({ severity, message != nullptr ? message : "" });
    }

    static void tailChanged (const clap_host_t* host)
    {
        auto& self = ownerOf (host);
        // This rule is the reverse of most here: the call belongs on the audio thread, and
        // anywhere else is reported.
        if (isAudioThread (host))
            self.asked.tailChangesOnAudioThread.fetch_add (1);
        else
            self.ruleBroken ("clap_host_tail.changed() called off the audio thread");
        // Counts calls from either kind of thread. With 5 here and 3 in tailChangesOnAudioThread,
        // 2 came from the wrong one.
        self.asked.tailChanges.fetch_add (1);
        // Stores the owner's steadyTime as it stands at the call, so the change can be placed on
        // the processing timeline.
        self.asked.lastTailChangeTime.store (self.steadyTime.load());
    }

    static void portsConfigRescan (const clap_host_t* host) { mustBeOnMainThread (host, "clap_host_audio_ports_config.rescan()"); }

    // Restart and process requests are accepted from any thread and just counted; nothing is
    // restarted or processed inside the call.
    static void requestRestart (const clap_host_t* host) { ownerOf (host).asked.restarts.fetch_add (1); }
    static void requestProcess (const clap_host_t* host) { ownerOf (host).asked.processes.fetch_add (1); }

    static void requestCallback (const clap_host_t* host)
    {
        auto& self = ownerOf (host);
        // This test must come first: during create_plugin the host has not been handed the plug-in
        // yet, so self.plugin cannot be looked into for on_main_thread.
        if (self.phase.load() == ClapPlugin::Phase::creating)
            self.ruleBroken ("clap_host.request_callback() called from create_plugin, before init");
        else if (self.plugin->on_main_thread == nullptr)
            self.ruleBroken ("clap_host.request_callback() called without providing clap_plugin.on_main_thread() to receive it");
        self.asked.callbacks.fetch_add (1);
        // The flag is raised even after a report, and on_main_thread() is not called from here, so
        // the plug-in is not re-entered from its own request.
        self.callbackWanted.store (true);
    }

    // Shared end of both preset callbacks. They pass a report with the outcome, the kind and any
    // message filled in; the location and load key are added here.
    static void presetReport (const clap_host_t* host, const char* call, PresetLoadReport report, const char* location,
                              const char* key)
    {
        auto& self = ownerOf (host);
        mustBeOnMainThread (host, call);
        // Separate flags keep a null pointer apart from an empty string, since both end up as
        // empty text in the report.
        report.hasLocation = location != nullptr;
        report.location = location != nullptr ? location : "";
        report.hasLoadKey = key != nullptr;
        report.loadKey = key != nullptr ? key : "";
        const std::lock_guard<std::mutex> lock (self.hostMutex);
        self.presetReports.push_back (report);
    }

    static void presetLoaded (const clap_host_t* host, uint32_t kind, const char* location, const char* key)
    {
        // The leading true marks success. The two false values and the empty location and key are
        // placeholders that presetReport() overwrites.
        presetReport (host, "clap_host_preset_load.loaded()", { true, kind, false, false, {}, {}, {} }, location, key);
    }

    static void presetLoadFailed (const clap_host_t* host, uint32_t kind, const char* location, const char* key, int32_t,
                                  const char* message)
    {
        // The plug-in's numeric error code is not kept; the message is, with null stored as empty
        // text.
        presetReport (host, "clap_host_preset_load.on_error()", { false, kind, false, false, {}, {}, message != nullptr ? message : "" },
                      location, key);
    }

    static const void* extension (const clap_host_t* host, const char* id)
    {
        // Static, so a pointer the plug-in keeps stays valid for as long as the program runs. The
        // tables are shared by all ClapPlugin owners and hold no state: the callbacks find their
        // owner through the host argument.
        static const kr9_clap_host_preset_load_t presetLoad { presetLoadFailed, presetLoaded };
        static const clap_host_thread_check_t threadCheck { isMainThread, isAudioThread };
        static const clap_host_params_t params { rescan, clear, requestFlush };
        static const clap_host_timer_support_t timerSupport { registerTimer, unregisterTimer };
        static const kr9_clap_host_posix_fd_support_t fdSupport { registerFd, modifyFd, unregisterFd };
        static const kr9_clap_host_log_t logging { log };
        static const kr9_clap_host_tail_t tail { tailChanged };
        static const kr9_clap_host_audio_ports_config_t portsConfig { portsConfigRescan };

        // Must precede ownerOf(), which reads through `host`.
        if (id == nullptr || host == nullptr)
            return nullptr;
        // An early query is reported but still answered below, as a lenient host would do.
        if (ownerOf (host).phase.load() == ClapPlugin::Phase::creating)
            ownerOf (host).ruleBroken ("clap_host.get_extension() called from create_plugin, before init");

        const auto is = [id] (const char* wanted) { return std::strcmp (id, wanted) == 0; };
        if (is (CLAP_EXT_THREAD_CHECK))
            return &threadCheck;
        if (is (CLAP_EXT_PARAMS))
            return &params;
        // A null answer is how CLAP says an extension is not offered. The option is read at each
        // query, as it is for the descriptor support below.
        if (is (CLAP_EXT_TIMER_SUPPORT))
            return ownerOf (host).options.offerTimerSupport ? &timerSupport : nullptr;
        if (is (KR9_CLAP_EXT_POSIX_FD_SUPPORT))
            return ownerOf (host).options.offerPosixFdSupport ? &fdSupport : nullptr;
        if (is (KR9_CLAP_EXT_LOG))
            return &logging;
        if (is (KR9_CLAP_EXT_TAIL))
            return &tail;
        if (is (KR9_CLAP_EXT_AUDIO_PORTS_CONFIG))
            return &portsConfig;
        // The preset extension goes by two ids, and either gets the same table.
        if (is (KR9_CLAP_EXT_PRESET_LOAD) || is (KR9_CLAP_EXT_PRESET_LOAD_COMPAT))
            return &presetLoad;
        return nullptr;
    }
};

// `host` keeps a plain pointer to `owner`, so the owner must stay where it is and outlive the
// plug-in's use of `host`.
void HostCallbacks::install (ClapPlugin& owner, clap_host_t& host)
{
    host.clap_version = CLAP_VERSION;
    host.host_data = &owner;
    host.name = "kr9";
    host.vendor = "Quelmar Pedals";
    host.url = "https://quelmar-pedals.com";
    host.version = "1.0.0";
    host.get_extension = HostCallbacksImpl::extension;
    host.request_restart = HostCallbacksImpl::requestRestart;
    host.request_process = HostCallbacksImpl::requestProcess;
    // With the option off the pointer itself is null, so a plug-in must test it before calling.
    // The choice is fixed here, when the host is filled in.
    host.request_callback = owner.options.offerRequestCallback ? HostCallbacksImpl::requestCallback : nullptr;
}
} // namespace kr9clap
