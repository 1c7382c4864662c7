// Counts every heap allocation the calling thread makes, through operator new
// and malloc alike, so a test can prove a code path allocates nothing.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
// Per thread: the framework's timer and message threads allocate on their own
// schedule (a timer's callback is a posted message), and what is under test
// is the thread that runs the audio path. Static TLS in the executable, so
// reaching it allocates nothing itself.
thread_local long allocations = 0;

void* counted (void* p)
{
    ++allocations;
    return p;
}
} // namespace

long allocationCount() { return allocations; }

extern "C" void* malloc (std::size_t size) { return counted (__libc_malloc (size)); }
extern "C" void* calloc (std::size_t n, std::size_t size) { return counted (__libc_calloc (n, size)); }
extern "C" void* realloc (void* p, std::size_t size) { return counted (__libc_realloc (p, size)); }
extern "C" void* memalign (std::size_t alignment, std::size_t size) { return counted (__libc_memalign (alignment, size)); }
extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) { return counted (__libc_memalign (alignment, size)); }
extern "C" int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    *out = counted (__libc_memalign (alignment, size));
    return *out == nullptr ? 12 : 0;
}
extern "C" void free (void* p) { __libc_free (p); }

void* operator new (std::size_t size)
{
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
