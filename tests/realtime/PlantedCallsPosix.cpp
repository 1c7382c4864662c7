/*
 * Hands out captureless lambdas that each make one call and undo it at once, so a list can be run
 * repeatedly without leaking memory or leaving the mutex held.
 */
#include "PlantedCalls.h"

#include <cstdlib>
#include <malloc.h>
#include <pthread.h>

namespace
{
// Volatile, so the pointer has to be stored and the compiler cannot drop an allocation together
// with its free.
void* volatile kept;

struct Mutex
{
    Mutex() { pthread_mutex_init (&value, nullptr); }
    pthread_mutex_t value;
} mutex;
} // namespace

std::vector<PlantedCall> plantedAllocations()
{
    return {
        { "posix_memalign", []
          {
              void* p = nullptr;
              if (posix_memalign (&p, 64, 100) != 0)
                  p = nullptr;
              kept = p;
              std::free (p);
          } },
        { "aligned_alloc", [] { kept = aligned_alloc (64, 128); std::free (kept); } },
        { "memalign", [] { kept = memalign (64, 100); std::free (kept); } },
    };
}

std::vector<PlantedCall> plantedLocks()
{
    return {
        { "pthread_mutex_lock", [] { pthread_mutex_lock (&mutex.value); pthread_mutex_unlock (&mutex.value); } },
        { "pthread_mutex_trylock", [] { if (pthread_mutex_trylock (&mutex.value) == 0) pthread_mutex_unlock (&mutex.value); } },
    };
}
