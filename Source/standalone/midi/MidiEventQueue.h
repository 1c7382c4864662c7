#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Hands short MIDI messages from one device thread (a JACK process callback,
// the framework's MIDI input thread) to the message thread: a fixed ring, one
// writer and one reader, no allocation and no lock. Only messages of up to
// three bytes travel; longer ones (sysex) are passed on as too long, so the
// reader still sees that something arrived and can ignore it. When the ring is
// full the newest message is dropped: a controller's stream soon sends the
// value again.
class MidiEventQueue
{
public:
    static constexpr std::size_t capacity = 512; // a power of two
    static constexpr std::size_t maxBytes = 3;

    struct Event
    {
        std::array<std::uint8_t, maxBytes> bytes {};
        std::size_t size = 0; // the message's real length, which may exceed maxBytes
    };

    // Writer side. False when the ring was full.
    bool push (const std::uint8_t* data, std::size_t size) noexcept
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);
        if (write - readIndex.load (std::memory_order_acquire) >= capacity)
            return false;

        auto& slot = ring[write & (capacity - 1)];
        slot.size = size;
        for (std::size_t i = 0; i < maxBytes; ++i)
            slot.bytes[i] = i < size ? data[i] : 0;
        writeIndex.store (write + 1, std::memory_order_release);
        return true;
    }

    // Reader side. False when nothing is waiting.
    bool pop (Event& event) noexcept
    {
        const auto read = readIndex.load (std::memory_order_relaxed);
        if (read == writeIndex.load (std::memory_order_acquire))
            return false;

        event = ring[read & (capacity - 1)];
        readIndex.store (read + 1, std::memory_order_release);
        return true;
    }

private:
    static_assert ((capacity & (capacity - 1)) == 0, "the ring wraps by masking");

    std::array<Event, capacity> ring {};
    std::atomic<std::size_t> writeIndex { 0 };
    std::atomic<std::size_t> readIndex { 0 };
};
