// The CLAP module's audio thread: process, with parameter changes arriving
// mid-block, the footswitch stomped and non-finite input, neither allocates
// nor takes a lock once the plug-in is active. The built module is loaded
// the way a host loads it, so the counters see its own code and its copy of
// the framework.

#include "AllocationCounter.h"
#include "CountedModule.h"
#include "LockCounter.h"
#include "PlantedCalls.h"

#include <ClapLibrary.h>

#include <ClapMissingExtensions.h>

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/params.h>
#include <clap/plugin-factory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// The one host extension offered: the plug-in tells it of tail changes from
// inside process, where the stomps and Decay changes below make it do so.
const kr9_clap_host_tail_t hostTail { [] (const clap_host_t*) {} };

const clap_host_t host {
    CLAP_VERSION_INIT, nullptr, "kr9 realtime test", "Quelmar Pedals", "", "1",
    [] (const clap_host_t*, const char* id) -> const void*
    { return id != nullptr && std::strcmp (id, KR9_CLAP_EXT_TAIL) == 0 ? &hostTail : nullptr; },
    [] (const clap_host_t*) {},
    [] (const clap_host_t*) {},
    [] (const clap_host_t*) {},
};

// One block's parameter changes, served through CLAP's C interface. The list returned by input()
// points back at this object, so it must neither move nor change while the plug-in reads it.
struct EventList
{
    std::vector<clap_event_param_value_t> events;

    clap_input_events_t input()
    {
        return { this,
                 [] (const clap_input_events_t* list) { return (uint32_t) static_cast<EventList*> (list->ctx)->events.size(); },
                 [] (const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t*
                 { return &static_cast<EventList*> (list->ctx)->events[index].header; } };
    }

    void add (uint32_t time, clap_id id, double value)
    {
        clap_event_param_value_t event {};
        // The size covers the whole event, not just the header, as CLAP expects.
        event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = id;
        // -1 is CLAP's wildcard: with note, port, channel and key all left open, the change
        // applies to the parameter as a whole and not to a single voice.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        events.push_back (event);
    }
};

// Drops each event but answers true, so the plug-in never sees a full output queue.
const clap_output_events_t discardOutput { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };

class ClapModule
{
public:
    ClapModule()
    {
        handle = kr9clap::library::open (KR9_CLAP_MODULE, reason);
        if (handle == nullptr)
            return;
        counting = std::make_unique<CountedModule> (handle);
        entry = static_cast<const clap_plugin_entry_t*> (kr9clap::library::symbol (handle, "clap_entry"));
        if (entry != nullptr && ! entry->init (KR9_CLAP_MODULE))
            entry = nullptr;
    }

    ~ClapModule()
    {
        if (entry != nullptr)
            entry->deinit();
        counting.reset();
        if (handle != nullptr)
            kr9clap::library::close (handle);
    }

    // Creates the module's first plug-in, and returns null when creation or init fails. The caller
    // owns the result and must destroy it before this module goes away.
    const clap_plugin_t* create() const
    {
        const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
        const auto* plugin = factory->create_plugin (factory, &host, factory->get_plugin_descriptor (factory, 0)->id);
        if (plugin != nullptr && ! plugin->init (plugin))
        {
            plugin->destroy (plugin);
            return nullptr;
        }
        return plugin;
    }

    // Why the module could not be loaded, or why some of its calls would go uncounted.
    std::string problem() const { return handle == nullptr ? "cannot load: " + reason : counting->problem(); }

    const clap_plugin_entry_t* entry = nullptr;

private:
    void* handle = nullptr;
    std::string reason;
    std::unique_ptr<CountedModule> counting;
};
} // namespace

TEST (ClapAudioPathTest, ProcessNeitherAllocatesNorLocksOnceActive)
{
    ClapModule module;
    ASSERT_EQ (module.problem(), "") << KR9_CLAP_MODULE;
    ASSERT_NE (module.entry, nullptr) << "no CLAP entry in " << KR9_CLAP_MODULE;

    struct Case
    {
        double rate;
        uint32_t blockSize;
    };
    const Case cases[] = { { 44100.0, 512 }, { 96000.0, 4096 }, { 8000.0, 7 }, { 192000.0, 1 } };

    for (const auto& c : cases)
    {
        // Creating the plug-in takes the framework's locks and activating it
        // allocates its delay lines: seen, so the counters reach the module.
        const long locksBeforeCreate = lockCount();
        const auto* plugin = module.create();
        ASSERT_NE (plugin, nullptr);
        ASSERT_GT (lockCount(), locksBeforeCreate);
        const auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        ASSERT_NE (params, nullptr);
        std::vector<clap_id> ids;
        for (uint32_t i = 0; i < params->count (plugin); ++i)
        {
            clap_param_info_t info {};
            ASSERT_TRUE (params->get_info (plugin, i, &info));
            ids.push_back (info.id);
        }
        ASSERT_EQ (ids.size(), 4u);
        const long allocationsBeforeActivate = allocationCount();
        ASSERT_TRUE (plugin->activate (plugin, c.rate, 1, c.blockSize));
        ASSERT_GT (allocationCount(), allocationsBeforeActivate);
        ASSERT_TRUE (plugin->start_processing (plugin));

        std::vector<float> left (c.blockSize), right (c.blockSize);
        float* channels[] { left.data(), right.data() };
        clap_audio_buffer_t input { channels, nullptr, 2, 0, 0 };
        clap_audio_buffer_t output { channels, nullptr, 2, 0, 0 };
        std::vector<EventList> blocks (40);
        for (std::size_t block = 0; block < blocks.size(); ++block)
        {
            // Every control moves somewhere inside the block (decay, tone and
            // level, one of them off the grid or out of range), the footswitch
            // is stomped and released, and one event is not a number.
            const auto at = [&] (uint32_t k) { return (uint32_t) ((block * 7 + k * 13) % c.blockSize); };
            blocks[block].add (at (0), ids[0], (double) (block % 7) / 6.0 + 0.00037);
            blocks[block].add (at (1), ids[1], block % 4 == 0 ? 2.5 : (double) (block % 5) / 4.0);
            blocks[block].add (at (2), ids[2], block % 9 == 0 ? std::numeric_limits<double>::quiet_NaN() : (double) (block % 3) / 2.0);
            blocks[block].add (at (3), ids[3], block % 10 == 4 ? 1.0 : 0.0);
            std::sort (blocks[block].events.begin(), blocks[block].events.end(),
                       [] (const auto& a, const auto& b) { return a.header.time < b.header.time; });
        }

        long allocations = 0, locks = 0;
        for (std::size_t block = 0; block < blocks.size(); ++block)
        {
            for (uint32_t i = 0; i < c.blockSize; ++i)
            {
                left[i] = std::sin ((float) (block * c.blockSize + i) * 0.01f);
                right[i] = -left[i];
            }
            if (block == 20)
                left[0] = std::numeric_limits<float>::infinity();

            auto events = blocks[block].input();
            const clap_process_t process { (int64_t) (block * c.blockSize), c.blockSize, nullptr, &input, &output, 1, 1,
                                           &events, &discardOutput };
            const long allocationsBefore = allocationCount(), locksBefore = lockCount();
            const auto status = plugin->process (plugin, &process);
            allocations += allocationCount() - allocationsBefore;
            locks += lockCount() - locksBefore;
            ASSERT_NE (status, CLAP_PROCESS_ERROR);
        }

        EXPECT_EQ (allocations, 0) << "rate " << c.rate << ", blocks of " << c.blockSize;
        EXPECT_EQ (locks, 0) << "rate " << c.rate << ", blocks of " << c.blockSize;

        plugin->stop_processing (plugin);
        plugin->deactivate (plugin);
        plugin->destroy (plugin);
    }
}

TEST (ClapAudioPathTest, LockCounterSeesLocks)
{
    // Guards the guard: each way this program's code takes a lock is
    // counted, once; the platform's own locks beside the portable ones.
    static std::mutex mutex;
    std::vector<PlantedCall> calls {
        { "std::mutex::lock", [] { mutex.lock(); mutex.unlock(); } },
        { "std::mutex::try_lock", [] { if (mutex.try_lock()) mutex.unlock(); } },
    };
    const auto platformCalls = plantedLocks();
    calls.insert (calls.end(), platformCalls.begin(), platformCalls.end());

    EXPECT_EQ (miscounted (calls, lockCount), std::vector<std::string> {});
}
