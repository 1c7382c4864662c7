#include "Lv2WorldPath.h"

#include <cstring>

// The few lilv functions used here, with the C linkage of the copy of lilv the
// framework compiles into its LV2 hosting; the types stay opaque.
extern "C"
{
struct LilvWorldImpl;
struct LilvNodeImpl;

void __real_lilv_world_set_option (LilvWorldImpl* world, const char* uri, const LilvNodeImpl* value);
void __wrap_lilv_world_set_option (LilvWorldImpl* world, const char* uri, const LilvNodeImpl* value);
LilvNodeImpl* lilv_new_string (LilvWorldImpl* world, const char* text);
void lilv_node_free (LilvNodeImpl* node);
}

namespace kr9host
{
namespace
{
thread_local ScopedLv2SearchPath* active = nullptr;

// lilv's name for the search path option (LILV_OPTION_LV2_PATH).
constexpr const char* lv2PathOption = "http://drobilla.net/ns/lilv#lv2-path";
} // namespace

ScopedLv2SearchPath::ScopedLv2SearchPath (const juce::String& pathIn) : path (pathIn), previous (active)
{
    active = this;
}

ScopedLv2SearchPath::~ScopedLv2SearchPath()
{
    active = previous;
}

ScopedLv2SearchPath* ScopedLv2SearchPath::activeOnThisThread() noexcept
{
    return active;
}
} // namespace kr9host

extern "C" void __wrap_lilv_world_set_option (LilvWorldImpl* world, const char* uri, const LilvNodeImpl* value)
{
    auto* scope = kr9host::ScopedLv2SearchPath::activeOnThisThread();

    if (scope == nullptr || uri == nullptr || std::strcmp (uri, kr9host::lv2PathOption) != 0)
    {
        __real_lilv_world_set_option (world, uri, value);
        return;
    }

    auto* replacement = lilv_new_string (world, scope->pathText());
    __real_lilv_world_set_option (world, uri, replacement);
    lilv_node_free (replacement);
    scope->replaced();
}
