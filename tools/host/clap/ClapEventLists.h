#pragma once

#include <clap/events.h>

#include <cstddef>
#include <vector>

// Event queues handed to the plug-in: the host's input events, kept in time
// order, and the plug-in's output events, copied as they are pushed.
namespace kr9clap
{
// Events are copied byte for byte into one buffer, each at an 8-byte
// aligned offset, so any event type of any size can be queued.
class EventStore
{
public:
    void reserve (size_t bytes, size_t events);
    void clear() noexcept;
    void append (const clap_event_header_t& event);
    void insertBefore (size_t index, const clap_event_header_t& event);
    size_t size() const noexcept { return offsets.size(); }
    const clap_event_header_t* at (size_t index) const noexcept;

private:
    std::vector<std::max_align_t> bytes; // aligned storage, grown as needed
    size_t used = 0;
    std::vector<size_t> offsets;

    size_t store (const clap_event_header_t& event);
};

class InputEvents
{
public:
    InputEvents();

    // Room for this many events without allocating (for the audio thread).
    void reserve (size_t events) { store.reserve (events * 64, events); }
    void clear() noexcept { store.clear(); }

    // Inserted after every queued event of the same or an earlier time.
    void add (const clap_event_header_t& event);
    void addParamValue (uint32_t time, clap_id paramId, double value, void* cookie = nullptr);
    void addGesture (uint32_t time, clap_id paramId, bool begin);

    size_t size() const noexcept { return store.size(); }
    const clap_input_events_t* list() const noexcept { return &queue; }

private:
    EventStore store;
    clap_input_events_t queue;
};

class OutputEvents
{
public:
    OutputEvents();

    void reserve (size_t events) { store.reserve (events * 64, events); }
    void clear() noexcept { store.clear(); }

    size_t size() const noexcept { return store.size(); }
    const clap_event_header_t* at (size_t index) const noexcept { return store.at (index); }

    // The core events of one type, in the order pushed.
    std::vector<clap_event_param_value_t> paramValues() const;
    std::vector<clap_event_param_gesture_t> gestures (uint16_t type) const;

    const clap_output_events_t* list() const noexcept { return &queue; }

private:
    EventStore store;
    clap_output_events_t queue;
};
} // namespace kr9clap
