/*
 * Looks up the Windows module functions by name; the handle serves only that, as neither takes
 * arguments.
 */
#include "Vst3ModuleEntry.h"

#include "ClapLibrary.h"

namespace kr9test::vst3module
{
bool enter (void* handle, bool& entered)
{
    const auto entry = reinterpret_cast<bool (*)()> (kr9clap::library::symbol (handle, "InitDll"));
    // Stays true even when InitDll then fails.
    entered = entry != nullptr;
    return entry == nullptr || entry();
}

void leave (void* handle)
{
    if (const auto exitModule = reinterpret_cast<bool (*)()> (kr9clap::library::symbol (handle, "ExitDll")))
        exitModule();
}
} // namespace kr9test::vst3module
