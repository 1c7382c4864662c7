// Counts the locks the calling thread takes, and the waits it starts, on
// Windows: the system's critical sections, slim reader/writer locks and
// waits, which every module calls through its own import table (patched
// here for this program at start-up, and for a loaded module by
// CountedModule), and winpthreads' mutexes, behind std::mutex, which each
// module carries its own copy of.
#include "LockCounter.h"

#include "windows/CountingHooks.h"
#include "windows/EntryHooks.h"

namespace
{
const ThreadCount locks;

template <typename Signature, int Unique>
using Counted = CountedImport<locks, Signature, Unique>;
} // namespace

void countLock() { locks.bump(); }

const std::vector<ImportHook>& lockImports()
{
    static const std::vector<ImportHook> hooks {
        Counted<void (LPCRITICAL_SECTION), 0>::hook ("kernel32.dll", "EnterCriticalSection"),
        Counted<BOOL (LPCRITICAL_SECTION), 1>::hook ("kernel32.dll", "TryEnterCriticalSection"),
        Counted<void (PSRWLOCK), 2>::hook ("kernel32.dll", "AcquireSRWLockExclusive"),
        Counted<void (PSRWLOCK), 3>::hook ("kernel32.dll", "AcquireSRWLockShared"),
        Counted<BOOLEAN (PSRWLOCK), 4>::hook ("kernel32.dll", "TryAcquireSRWLockExclusive"),
        Counted<BOOLEAN (PSRWLOCK), 5>::hook ("kernel32.dll", "TryAcquireSRWLockShared"),
        Counted<BOOL (PCONDITION_VARIABLE, PCRITICAL_SECTION, DWORD), 6>::hook ("kernel32.dll", "SleepConditionVariableCS"),
        Counted<BOOL (PCONDITION_VARIABLE, PSRWLOCK, DWORD, ULONG), 7>::hook ("kernel32.dll", "SleepConditionVariableSRW"),
        Counted<DWORD (HANDLE, DWORD), 8>::hook ("kernel32.dll", "WaitForSingleObject"),
        Counted<DWORD (HANDLE, DWORD, BOOL), 9>::hook ("kernel32.dll", "WaitForSingleObjectEx"),
        Counted<DWORD (DWORD, const HANDLE*, BOOL, DWORD), 10>::hook ("kernel32.dll", "WaitForMultipleObjects"),
        Counted<DWORD (DWORD, const HANDLE*, BOOL, DWORD, BOOL), 11>::hook ("kernel32.dll", "WaitForMultipleObjectsEx"),
        Counted<DWORD (HANDLE, HANDLE, DWORD, BOOL), 12>::hook ("kernel32.dll", "SignalObjectAndWait"),
        Counted<void (DWORD), 13>::hook ("kernel32.dll", "Sleep"),
        Counted<DWORD (DWORD, BOOL), 14>::hook ("kernel32.dll", "SleepEx"),
        // The C runtime's own locks (its stdio and exit tables).
        Counted<void (int), 15>::hook ("msvcrt.dll", "_lock"),
    };
    return hooks;
}

const std::vector<const char*>& lockEntryFunctions()
{
    static const std::vector<const char*> functions { "pthread_mutex_lock", "pthread_mutex_trylock", "pthread_mutex_timedlock" };
    return functions;
}

namespace
{
const ImportHooks thisProgramsImports (::GetModuleHandleW (nullptr), lockImports());
const EntryHooks thisProgramsMutexes (::GetModuleHandleW (nullptr), lockEntryFunctions(), countLock);
} // namespace

long lockCount() { return locks.value(); }
