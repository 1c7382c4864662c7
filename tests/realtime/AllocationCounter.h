#pragma once

// Heap allocations made by the calling thread so far.
long allocationCount();
