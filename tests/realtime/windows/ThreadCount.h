#pragma once

#include <windows.h>

#include <cstdint>

// A count per thread, kept in a thread-local storage slot of the system's.
// MinGW emulates thread_local through malloc, which is what the counts are
// of; the slots neither allocate nor lock. The thread's last error is kept:
// the counted calls stand in the middle of code that reads it afterwards.
class ThreadCount
{
public:
    ThreadCount() : slot (::TlsAlloc()) {}

    void bump() const
    {
        const DWORD lastError = ::GetLastError();
        ::TlsSetValue (slot, reinterpret_cast<void*> (reinterpret_cast<std::intptr_t> (::TlsGetValue (slot)) + 1));
        ::SetLastError (lastError);
    }

    long value() const
    {
        const DWORD lastError = ::GetLastError();
        const auto count = (long) reinterpret_cast<std::intptr_t> (::TlsGetValue (slot));
        ::SetLastError (lastError);
        return count;
    }

private:
    DWORD slot;
};
