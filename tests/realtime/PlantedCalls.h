#pragma once

#include <string>
#include <vector>

// Calls to this platform's own allocators and locks, beside the portable
// ones the tests plant themselves, for proving the counters see each kind:
// every `make` allocates, or takes a lock, exactly once on the calling
// thread. One implementation per platform, chosen by the build.
struct PlantedCall
{
    const char* name;
    void (*make)();
};

std::vector<PlantedCall> plantedAllocations();
std::vector<PlantedCall> plantedLocks();

// Each of `calls` that did not move `count` on by exactly one, with what it
// moved it by.
inline std::vector<std::string> miscounted (const std::vector<PlantedCall>& calls, long (*count)())
{
    std::vector<std::string> wrong;
    for (const auto& call : calls)
    {
        const long before = count();
        call.make();
        if (const long counted = count() - before; counted != 1)
            wrong.push_back (std::string (call.name) + " counted " + std::to_string (counted) + " times");
    }
    return wrong;
}
