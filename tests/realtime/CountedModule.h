#pragma once

#include <memory>
#include <string>

// Lets the allocation and lock counters see a loaded module's own calls,
// from construction until destruction, which comes before the module is
// closed. How depends on how the platform binds a module's calls: one
// implementation per platform, chosen by the build.
class CountedModule
{
public:
    // `handle` as the CLAP host's library loading returns it.
    explicit CountedModule (void* handle);
    ~CountedModule();

    CountedModule (const CountedModule&) = delete;
    CountedModule& operator= (const CountedModule&) = delete;

    // Why some of the module's calls would go uncounted; empty when none would.
    std::string problem() const;

private:
    struct Hooks;
    std::unique_ptr<Hooks> hooks;
};
