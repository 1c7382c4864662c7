#pragma once

#include "ThreadCount.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// A function modules import from a system library, and the counting
// stand-in put in their import table slots for it.
struct ImportHook
{
    const char* library; // as import tables name it, in any letter case
    const char* function;
    void* countingCall;
    void** original; // the library's own function, taken from the first slot patched
};

// The counting stand-in for one imported function of type Signature: bumps
// Count, then calls the function the import table held. Unique tells apart
// the stand-ins of functions of the same type, which need their own
// originals.
template <const ThreadCount& Count, typename Signature, int Unique>
struct CountedImport;

template <const ThreadCount& Count, typename R, typename... A, int Unique>
struct CountedImport<Count, R (A...), Unique>
{
    static inline R (*original) (A...) = nullptr;

    static R call (A... arguments)
    {
        Count.bump();
        return original (arguments...);
    }

    static ImportHook hook (const char* library, const char* function)
    {
        return { library, function, reinterpret_cast<void*> (reinterpret_cast<std::uintptr_t> (&call)),
                 reinterpret_cast<void**> (&original) };
    }
};

// A Windows module calls what it imports through its own import address
// table, not through the program's: this points the slots of `module`
// matching the hooks at their counting calls while it lives, then back.
class ImportHooks
{
public:
    ImportHooks (HMODULE module, const std::vector<ImportHook>& hooks);
    ~ImportHooks();

    ImportHooks (const ImportHooks&) = delete;
    ImportHooks& operator= (const ImportHooks&) = delete;

    // Why some of the module's imports could not be matched; empty when all could.
    const std::string& problem() const { return whyNot; }

private:
    struct Slot
    {
        void** address;
        void* previous;
    };

    std::vector<Slot> slots;
    std::string whyNot;
};
