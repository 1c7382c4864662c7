// Counts the mutex locks the calling thread takes, by standing in for the C
// library's lock calls: the program defines them, so every module in the
// process (a dlopen'ed plug-in too) binds to these and they pass on to the
// library's own.
#include "LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local long locks = 0;

using LockCall = int (*) (pthread_mutex_t*);

LockCall next (const char* name)
{
    return reinterpret_cast<LockCall> (dlsym (RTLD_NEXT, name));
}

// Looked up before main, so counting a lock never has to look anything up.
const LockCall libraryLock = next ("pthread_mutex_lock");
const LockCall libraryTryLock = next ("pthread_mutex_trylock");
} // namespace

long lockCount() { return locks; }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    ++locks;
    return (libraryLock != nullptr ? libraryLock : next ("pthread_mutex_lock")) (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    ++locks;
    return (libraryTryLock != nullptr ? libraryTryLock : next ("pthread_mutex_trylock")) (mutex);
}
