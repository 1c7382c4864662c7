/*
 * Holds the CLAP event queues that pass between host and plug-in. EventStore packs copies of
 * events of differing sizes into one buffer and keeps their order in a separate list of offsets.
 * InputEvents and OutputEvents wrap a store in the C structs the ABI expects, whose function
 * pointers find their way back through ctx. Both are meant to be reserved once, then cleared and
 * refilled.
 */
#include "ClapEventLists.h"

#include <cstring>

namespace kr9clap
{
namespace
{
constexpr size_t alignment = sizeof (std::max_align_t);
// Rounds up to a whole number of units: with an alignment of 16, 40 bytes take 48 and 48 stay 48.
size_t roundedUp (size_t n) { return (n + alignment - 1) / alignment * alignment; }
} // namespace

// Only grows, so a smaller request leaves the buffer as it is.
void EventStore::reserve (size_t byteCount, size_t events)
{
    if (bytes.size() * alignment < byteCount)
        bytes.resize (roundedUp (byteCount) / alignment);
    offsets.reserve (events);
}

// Keeps the memory of both vectors, so refilling to the same extent does not allocate.
void EventStore::clear() noexcept
{
    used = 0;
    offsets.clear();
}

// Returns an offset, not a pointer, because a later resize may move the buffer. For the same
// reason a pointer from at() holds only until the next event is stored.
size_t EventStore::store (const clap_event_header_t& event)
{
    // A header that claims less than itself is copied as a bare header.
    const size_t size = event.size < sizeof (clap_event_header_t) ? sizeof (clap_event_header_t) : event.size;
    const size_t offset = used;
    used += roundedUp (size);

    // Grows to twice what is needed: with 16-byte units, used = 96 gives 12 units, or 192 bytes.
    if (bytes.size() * alignment < used)
        bytes.resize (used / alignment * 2);

    auto* target = reinterpret_cast<unsigned char*> (bytes.data()) + offset;
    std::memcpy (target, &event, size);
    // Makes the stored header agree with the bytes copied, which matters when the size was raised
    // above; readers check it before casting.
    reinterpret_cast<clap_event_header_t*> (target)->size = (uint32_t) size;
    return offset;
}

void EventStore::append (const clap_event_header_t& event) { offsets.push_back (store (event)); }

// Only the offset is inserted in order; the bytes stay where they arrived, so no event data is
// moved past another.
void EventStore::insertBefore (size_t index, const clap_event_header_t& event)
{
    const auto offset = store (event);
    offsets.insert (offsets.begin() + (std::ptrdiff_t) index, offset);
}

const clap_event_header_t* EventStore::at (size_t index) const noexcept
{
    if (index >= offsets.size())
        return nullptr;
    return reinterpret_cast<const clap_event_header_t*> (reinterpret_cast<const unsigned char*> (bytes.data()) + offsets[index]);
}

// ctx holds this object's address, so the object must stay where it is while a plug-in uses the
// list.
InputEvents::InputEvents()
{
    queue.ctx = this;
    queue.size = [] (const clap_input_events_t* list) -> uint32_t
    { return (uint32_t) static_cast<const InputEvents*> (list->ctx)->store.size(); };
    queue.get = [] (const clap_input_events_t* list, uint32_t index)
    { return static_cast<const InputEvents*> (list->ctx)->store.at (index); };
}

// Searches from the back, which is short when events arrive in order. With times 0, 10, 10 queued,
// a new 10 goes to index 3 and a 5 to index 1.
void InputEvents::add (const clap_event_header_t& event)
{
    size_t index = store.size();
    while (index > 0 && store.at (index - 1)->time > event.time)
        --index;
    store.insertBefore (index, event);
}

void InputEvents::addParamValue (uint32_t time, clap_id paramId, double value, void* cookie)
{
    clap_event_param_value_t event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = paramId;
    event.cookie = cookie;
    event.note_id = -1;
    // In CLAP -1 is the wildcard, so the value applies to the whole parameter and not to one note,
    // port, channel or key.
    event.port_index = event.channel = event.key = -1;
    event.value = value;
    add (event.header);
}

void InputEvents::addGesture (uint32_t time, clap_id paramId, bool begin)
{
    clap_event_param_gesture_t event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID,
                     (uint16_t) (begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END), 0 };
    event.param_id = paramId;
    add (event.header);
}

// Copies each event during the push, so the plug-in may reuse its own after the call. A null event
// is refused.
OutputEvents::OutputEvents()
{
    queue.ctx = this;
    queue.try_push = [] (const clap_output_events_t* list, const clap_event_header_t* event)
    {
        if (event == nullptr)
            return false;
        static_cast<OutputEvents*> (list->ctx)->store.append (*event);
        return true;
    };
}

// The size test keeps the cast from reading past a stored event that is shorter than its type
// claims.
std::vector<clap_event_param_value_t> OutputEvents::paramValues() const
{
    std::vector<clap_event_param_value_t> found;
    for (size_t i = 0; i < store.size(); ++i)
        if (const auto* e = store.at (i); e->space_id == CLAP_CORE_EVENT_SPACE_ID && e->type == CLAP_EVENT_PARAM_VALUE
                                          && e->size >= sizeof (clap_event_param_value_t))
            found.push_back (*reinterpret_cast<const clap_event_param_value_t*> (e));
    return found;
}

// type selects gesture begins or ends; the two share one struct.
std::vector<clap_event_param_gesture_t> OutputEvents::gestures (uint16_t type) const
{
    std::vector<clap_event_param_gesture_t> found;
    for (size_t i = 0; i < store.size(); ++i)
        if (const auto* e = store.at (i); e->space_id == CLAP_CORE_EVENT_SPACE_ID && e->type == type
                                          && e->size >= sizeof (clap_event_param_gesture_t))
            found.push_back (*reinterpret_cast<const clap_event_param_gesture_t*> (e));
    return found;
}
} // namespace kr9clap
