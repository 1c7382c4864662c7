#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Counts the calls of a module's own functions, which no import table sees:
// the Windows builds link winpthreads statically, so std::mutex and the
// framework's pthread calls in a module run the module's own copy of
// pthread_mutex_lock, and an uncontended lock calls nothing outside it.
// The functions are found by name in the symbol table the module's file
// carries (MinGW's linker keeps one unless told to strip it); while this
// lives each one's first instructions jump to a stub that calls `count` and
// then runs them, moved, before going on in the function.
class EntryHooks
{
public:
    EntryHooks (HMODULE module, const std::vector<const char*>& functions, void (*count)());
    ~EntryHooks();

    EntryHooks (const EntryHooks&) = delete;
    EntryHooks& operator= (const EntryHooks&) = delete;

    // Why some of the functions' calls would go uncounted; empty when none would.
    const std::string& problem() const { return whyNot; }

private:
    struct Patch
    {
        unsigned char* entry;
        unsigned char original[8];
    };

    void hook (const char* name, unsigned char* entry, void (*count)());

    std::vector<Patch> patches;
    unsigned char* stubs = nullptr;
    std::string whyNot;
};
