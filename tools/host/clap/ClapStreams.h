#pragma once

#include <clap/stream.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// State streams over memory. Each call moves at most `chunk` bytes, as a
// file or a pipe may, so a plug-in that assumes one call moves everything
// shows it here rather than in a user's session.
namespace kr9clap
{
class MemoryOutStream
{
public:
    explicit MemoryOutStream (size_t chunk = 4096);

    const clap_ostream_t* stream() const noexcept { return &out; }
    const std::vector<uint8_t>& bytes() const noexcept { return written; }

private:
    size_t chunkSize;
    std::vector<uint8_t> written;
    clap_ostream_t out;
};

class MemoryInStream
{
public:
    MemoryInStream (const void* data, size_t size, size_t chunk = 4096);

    const clap_istream_t* stream() const noexcept { return &in; }
    size_t bytesRead() const noexcept { return position; }

private:
    const uint8_t* source;
    size_t total, position = 0, chunkSize;
    clap_istream_t in;
};
} // namespace kr9clap
