#include "CountedModule.h"

// ELF binds a loaded module's calls to the program's definitions first, and
// this program defines the allocators and the mutex calls: the counters see
// the module already.
struct CountedModule::Hooks
{
};

CountedModule::CountedModule (void*) {}

CountedModule::~CountedModule() = default;

std::string CountedModule::problem() const { return {}; }
