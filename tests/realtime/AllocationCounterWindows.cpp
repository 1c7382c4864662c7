// Counts every heap allocation the calling thread makes. With the compiler's
// run-time linked statically, operator new is each module's own code calling
// msvcrt.dll's malloc, and every call into a system library goes through the
// calling module's import table: the counting stand-ins are put there, in
// this program's at start-up and in a loaded module's by CountedModule.
#include "AllocationCounter.h"

#include "windows/CountingHooks.h"

#include <cstddef>

namespace
{
const ThreadCount allocations;

template <typename Signature, int Unique>
using Counted = CountedImport<allocations, Signature, Unique>;
} // namespace

const std::vector<ImportHook>& allocationImports()
{
    // msvcrt's own functions that allocate call its malloc inside the
    // library, past any import table, so they are counted themselves.
    static const std::vector<ImportHook> hooks {
        Counted<void* (std::size_t), 0>::hook ("msvcrt.dll", "malloc"),
        Counted<void* (std::size_t, std::size_t), 1>::hook ("msvcrt.dll", "calloc"),
        Counted<void* (void*, std::size_t), 2>::hook ("msvcrt.dll", "realloc"),
        Counted<void* (void*, std::size_t, std::size_t), 3>::hook ("msvcrt.dll", "_recalloc"),
        Counted<void* (std::size_t, std::size_t), 4>::hook ("msvcrt.dll", "_aligned_malloc"),
        Counted<void* (std::size_t, std::size_t, std::size_t), 5>::hook ("msvcrt.dll", "_aligned_offset_malloc"),
        Counted<void* (void*, std::size_t, std::size_t), 6>::hook ("msvcrt.dll", "_aligned_realloc"),
        Counted<void* (void*, std::size_t, std::size_t, std::size_t), 7>::hook ("msvcrt.dll", "_aligned_offset_realloc"),
        Counted<char* (const char*), 8>::hook ("msvcrt.dll", "_strdup"),
        Counted<wchar_t* (const wchar_t*), 9>::hook ("msvcrt.dll", "_wcsdup"),
        // The system's own heaps, which the framework reaches for some
        // buffers of the system's.
        Counted<LPVOID (HANDLE, DWORD, SIZE_T), 10>::hook ("kernel32.dll", "HeapAlloc"),
        Counted<LPVOID (HANDLE, DWORD, LPVOID, SIZE_T), 11>::hook ("kernel32.dll", "HeapReAlloc"),
        Counted<HLOCAL (UINT, SIZE_T), 12>::hook ("kernel32.dll", "LocalAlloc"),
        Counted<HGLOBAL (UINT, SIZE_T), 13>::hook ("kernel32.dll", "GlobalAlloc"),
        Counted<LPVOID (SIZE_T), 14>::hook ("ole32.dll", "CoTaskMemAlloc"),
        Counted<LPVOID (LPVOID, SIZE_T), 15>::hook ("ole32.dll", "CoTaskMemRealloc"),
    };
    return hooks;
}

namespace
{
const ImportHooks thisProgram (::GetModuleHandleW (nullptr), allocationImports());
} // namespace

long allocationCount() { return allocations.value(); }
