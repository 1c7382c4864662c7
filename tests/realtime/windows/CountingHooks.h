#pragma once

#include "ImportHooks.h"

#include <vector>

// What the counters patch into each module, this program at start-up and a
// loaded module through CountedModule: the allocators' imports
// (AllocationCounterWindows.cpp), the locking and waiting calls' imports and
// the module's own winpthreads mutex calls (LockCounterWindows.cpp).
const std::vector<ImportHook>& allocationImports();
const std::vector<ImportHook>& lockImports();
const std::vector<const char*>& lockEntryFunctions();

// Counts one lock taken by the calling thread.
void countLock();
