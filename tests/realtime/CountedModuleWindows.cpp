#include "CountedModule.h"

#include "windows/CountingHooks.h"
#include "windows/EntryHooks.h"

// A Windows module calls the system's libraries through its own import
// table and carries its own copy of the statically linked winpthreads: both
// are patched, and put back when this goes.
struct CountedModule::Hooks
{
    explicit Hooks (HMODULE module)
        : allocations (module, allocationImports()),
          locks (module, lockImports()),
          mutexes (module, lockEntryFunctions(), countLock)
    {
    }

    ImportHooks allocations;
    ImportHooks locks;
    EntryHooks mutexes;
};

CountedModule::CountedModule (void* handle) : hooks (std::make_unique<Hooks> (static_cast<HMODULE> (handle))) {}

CountedModule::~CountedModule() = default;

std::string CountedModule::problem() const
{
    return hooks->allocations.problem() + hooks->locks.problem() + hooks->mutexes.problem();
}
