/*
 * Pairs each allocation with its free and each lock with its release, so the lists can be run
 * repeatedly. The releases are not among the hooked lock calls, and while no other thread uses
 * these file-local objects no lock has to fall back on a second, counted wait.
 */
#include "PlantedCalls.h"

#include <windows.h>

#include <cstdlib>
#include <malloc.h>
#include <pthread.h>

namespace
{
// Storing here keeps the compiler from dropping an allocation and its free as a pair.
void* volatile kept;

struct Section
{
    Section() { ::InitializeCriticalSection (&value); }
    CRITICAL_SECTION value;
} section;

struct SlimLock
{
    SlimLock() { ::InitializeSRWLock (&value); }
    SRWLOCK value;
} slimLock;

pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
// FALSE creates it unowned, so the wait below succeeds at once and makes the calling thread the
// owner, as ReleaseMutex requires.
const HANDLE mutexObject = ::CreateMutexW (nullptr, FALSE, nullptr);
} // namespace

std::vector<PlantedCall> plantedAllocations()
{
    return {
        { "_aligned_malloc", [] { kept = _aligned_malloc (100, 64); _aligned_free (kept); } },
        { "_strdup", [] { kept = _strdup ("kr9"); std::free (kept); } },
        { "HeapAlloc", [] { kept = ::HeapAlloc (::GetProcessHeap(), 0, 100); ::HeapFree (::GetProcessHeap(), 0, kept); } },
    };
}

std::vector<PlantedCall> plantedLocks()
{
    return {
        { "EnterCriticalSection", [] { ::EnterCriticalSection (&section.value); ::LeaveCriticalSection (&section.value); } },
        { "TryEnterCriticalSection", [] { if (::TryEnterCriticalSection (&section.value)) ::LeaveCriticalSection (&section.value); } },
        { "AcquireSRWLockExclusive", [] { ::AcquireSRWLockExclusive (&slimLock.value); ::ReleaseSRWLockExclusive (&slimLock.value); } },
        { "AcquireSRWLockShared", [] { ::AcquireSRWLockShared (&slimLock.value); ::ReleaseSRWLockShared (&slimLock.value); } },
        { "WaitForSingleObject", [] { if (::WaitForSingleObject (mutexObject, INFINITE) == WAIT_OBJECT_0) ::ReleaseMutex (mutexObject); } },
        { "Sleep", [] { ::Sleep (0); } },
        // winpthreads' own, linked into this program as into each module.
        { "pthread_mutex_lock", [] { pthread_mutex_lock (&mutex); pthread_mutex_unlock (&mutex); } },
        { "pthread_mutex_trylock", [] { if (pthread_mutex_trylock (&mutex) == 0) pthread_mutex_unlock (&mutex); } },
        { "pthread_mutex_timedlock", []
          {
              // The deadline is absolute, in seconds since 1970: 0x7fffffff falls in January 2038,
              // so a free mutex is taken long before it.
              const timespec never { 0x7fffffff, 0 };
              if (pthread_mutex_timedlock (&mutex, &never) == 0)
                  pthread_mutex_unlock (&mutex);
          } },
    };
}
