/*
 * Looks up the Linux module functions by name at each call, so nothing is kept between enter and
 * leave.
 */
#include "Vst3ModuleEntry.h"

#include "ClapLibrary.h"

namespace kr9test::vst3module
{
bool enter (void* handle, bool& entered)
{
    const auto entry = reinterpret_cast<bool (*) (void*)> (kr9clap::library::symbol (handle, "ModuleEntry"));
    entered = entry != nullptr;
    // Short-circuits, so a null entry is never called.
    return entry == nullptr || entry (handle);
}

void leave (void* handle)
{
    if (const auto exitModule = reinterpret_cast<bool (*)()> (kr9clap::library::symbol (handle, "ModuleExit")))
        exitModule();
}
} // namespace kr9test::vst3module
