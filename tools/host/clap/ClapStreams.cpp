/*
 * Backs CLAP's stream callbacks with memory: writes append to a growing vector, reads walk a
 * cursor through the caller's buffer. Each callback finds its object through `ctx`, so a stream
 * object must stay at its address while in use.
 */
#include "ClapStreams.h"

#include <algorithm>
#include <cstring>

namespace kr9clap
{
// A chunk of 0 becomes 1, so a non-empty write always makes progress.
MemoryOutStream::MemoryOutStream (size_t chunk) : chunkSize (std::max<size_t> (chunk, 1))
{
    out.ctx = this;
    out.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<MemoryOutStream*> (s->ctx);
        if (buffer == nullptr && size > 0)
            return -1;
        // With a chunk of 4, a 10-byte save takes three calls, returning 4, 4 and 2.
        const auto n = (size_t) std::min<uint64_t> (size, self.chunkSize);
        const auto* from = static_cast<const uint8_t*> (buffer);
        self.written.insert (self.written.end(), from, from + n);
        return (int64_t) n;
    };
}

MemoryInStream::MemoryInStream (const void* data, size_t size, size_t chunk)
    : source (static_cast<const uint8_t*> (data)), total (data != nullptr ? size : 0), chunkSize (std::max<size_t> (chunk, 1))
{
    in.ctx = this;
    in.read = [] (const clap_istream_t* s, void* buffer, uint64_t wanted) -> int64_t
    {
        auto& self = *static_cast<MemoryInStream*> (s->ctx);
        if (buffer == nullptr && wanted > 0)
            return -1;
        // The remainder caps the read, so `position` never passes `total`.
        const auto n = (size_t) std::min<uint64_t> ({ wanted, (uint64_t) self.chunkSize, (uint64_t) (self.total - self.position) });
        if (n > 0)
            std::memcpy (buffer, self.source + self.position, n);
        self.position += n;
        return (int64_t) n; // 0 at the end
    };
}
} // namespace kr9clap
