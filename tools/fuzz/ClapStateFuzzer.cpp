// libFuzzer target for the CLAP plug-in's state load, through clap_entry as a
// host reaches it. The first byte picks how many bytes each read of the
// host's stream moves; the rest is what the stream holds, as a host read it
// from a saved project. A load that fails must change nothing; one that
// succeeds must leave legal values that save back as a state the plug-in
// loads to the same values.
#include "ClapStreams.h"
#include "StateRestoreCheck.h"

#include <clap/entry.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin-factory.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
[[noreturn]] void fail (const std::string& problem)
{
    kr9fuzz::fail ("CLAP state load", problem);
}

// A host that offers no extension at all: the plug-in must load states without any.
const clap_host_t host {
    CLAP_VERSION_INIT, nullptr, "kr9 state fuzzer", "", "", "1",
    [] (const clap_host_t*, const char*) -> const void* { return nullptr; },
    [] (const clap_host_t*) {},
    [] (const clap_host_t*) {},
    [] (const clap_host_t*) {},
};

struct Session
{
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_params_t* params = nullptr;

    Session()
    {
        clap_entry.init ("");
        const auto* factory = static_cast<const clap_plugin_factory_t*> (clap_entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
        plugin = factory->create_plugin (factory, &host, factory->get_plugin_descriptor (factory, 0)->id);
        if (plugin == nullptr || ! plugin->init (plugin))
            fail ("the plug-in did not start");
        state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        if (state == nullptr || params == nullptr)
            fail ("the plug-in offers no state or parameters");
    }

    std::vector<uint8_t> save() const
    {
        kr9clap::MemoryOutStream out (7);
        if (! state->save (plugin, out.stream()))
            fail ("saving failed");
        return out.bytes();
    }

    bool load (const void* data, size_t size, size_t chunk) const
    {
        kr9clap::MemoryInStream in (data, size, chunk);
        return state->load (plugin, in.stream());
    }

    // Decay, tone, level and bypass, as the host sees them.
    std::array<float, 4> values() const
    {
        std::array<float, 4> v {};
        for (uint32_t i = 0; i < params->count (plugin) && i < v.size(); ++i)
        {
            clap_param_info_t info {};
            double value = 0.0;
            if (! params->get_info (plugin, i, &info) || ! params->get_value (plugin, info.id, &value))
                fail ("a parameter cannot be read");
            v[i] = (float) value;
        }
        return v;
    }
};

Session& session()
{
    static Session instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;

    const auto& s = session();
    const auto before = s.values();
    const auto savedBefore = s.save();

    // Streams move anything from a byte a call to all of it at once.
    const size_t chunks[] { 1, 3, 64, 4096, 1u << 20 };
    const bool loaded = s.load (data + 1, size - 1, chunks[data[0] % std::size (chunks)]);
    const auto after = s.values();

    if (! loaded)
    {
        if (! kr9fuzz::sameValues (before, after))
            fail ("a refused load changed the values from " + kr9fuzz::describe (before) + " to " + kr9fuzz::describe (after));
        if (s.save() != savedBefore)
            fail ("a refused load changed the saved state");
        return 0;
    }

    if (const auto problem = kr9fuzz::checkLegal (after); ! problem.empty())
        fail (problem);

    const auto first = s.save();
    if (! s.load (first.data(), first.size(), 5))
        fail ("the plug-in's own saved state was refused");
    if (! kr9fuzz::sameValues (after, s.values()))
        fail ("loading the saved state changed the values from " + kr9fuzz::describe (after) + " to " + kr9fuzz::describe (s.values()));
    if (s.save() != first)
        fail ("the saved state did not save back identically");
    return 0;
}
