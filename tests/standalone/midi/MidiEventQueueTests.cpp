// The ring that carries MIDI from a device thread to the message thread.

#include "midi/MidiEventQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
const std::uint8_t controlChange[] = { 0xb0, 20, 100 };
} // namespace

TEST (MidiEventQueue, KeepsOrderAndDropsTheNewestWhenFull)
{
    auto queue = std::make_unique<MidiEventQueue>();
    // All capacity slots must be usable; a ring that keeps one free to tell full from empty would
    // fail here.
    for (std::size_t i = 0; i < MidiEventQueue::capacity; ++i)
    {
        const std::uint8_t message[] = { 0xb0, (std::uint8_t) (i % 128), 1 };
        ASSERT_TRUE (queue->push (message, 3));
    }
    // The refused push must leave the ring as it was. Had the oldest event made room, the first
    // pop below would give 1, not 0.
    EXPECT_FALSE (queue->push (controlChange, 3));

    MidiEventQueue::Event event;
    for (std::size_t i = 0; i < MidiEventQueue::capacity; ++i)
    {
        ASSERT_TRUE (queue->pop (event));
        EXPECT_EQ (event.bytes[1], i % 128);
    }
    EXPECT_FALSE (queue->pop (event));
}

TEST (MidiEventQueue, ALongMessageArrivesWithItsRealLength)
{
    MidiEventQueue queue;
    const std::uint8_t sysex[] = { 0xf0, 0xb0, 20, 100, 0xf7 };
    ASSERT_TRUE (queue.push (sysex, sizeof (sysex)));
    MidiEventQueue::Event event;
    ASSERT_TRUE (queue.pop (event));
    // Only the size is compared, not which of the five bytes were kept.
    EXPECT_EQ (event.size, sizeof (sysex));
}

// One writer thread and one reader, as the app runs it: every message arrives
// once, in order, whole.
TEST (MidiEventQueue, OneWriterThreadAndOneReaderAgree)
{
    auto queue = std::make_unique<MidiEventQueue>();
    constexpr int count = 20000;
    std::thread writer ([&queue] {
        for (int i = 0; i < count;)
        {
            // The index travels as two seven-bit data bytes: 300 goes out as 44 and 2, and 44 | (2
            // << 7) gives 300 again. It wraps at 16384, hence the reader's 0x3fff mask.
            const std::uint8_t message[] = { 0xb0, (std::uint8_t) (i & 0x7f), (std::uint8_t) ((i >> 7) & 0x7f) };
            // i advances only on success, so a full ring delays a message but never skips it.
            if (queue->push (message, 3))
                ++i;
            else
                std::this_thread::yield();
        }
    });

    int next = 0;
    MidiEventQueue::Event event;
    while (next < count)
    {
        if (! queue->pop (event))
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ (event.size, 3u);
        ASSERT_EQ (event.bytes[1] | (event.bytes[2] << 7), next & 0x3fff);
        ++next;
    }
    writer.join();
}
