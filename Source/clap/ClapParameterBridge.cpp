/*
 * Translates between the host's parameter events and the framework's parameters, in both
 * directions. A host event is clamped, stored in the parameter's atomics and marked on its slot;
 * syncHostValues() later carries the marked values to the parameter tree and the listeners on the
 * main thread. Edits arrive through the listener callbacks, wait in a lock-free queue and leave
 * through sendEditorEvents(). The quiet depth links the two paths: while it is above zero the
 * callbacks queue nothing, so a value from the host is not sent back to it as an edit.
 */
#include "ClapParameterBridge.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
void copyText (const juce::String& text, char* destination, std::size_t size)
{
    // With no room even for the terminator, size - 1 below would wrap round to a huge index.
    if (size == 0)
        return;
    text.copyToUTF8 (destination, size);
    destination[size - 1] = 0;
}

// A number with nothing after it but spaces; hosts hand over what a user typed.
bool parseNumber (const char* text, double& number)
{
    // strtod leaves end at the first character it did not use. So "12 " gives 12, "12x" fails on
    // the x, and an empty text fails because end has not moved. Words such as "inf" or "nan", and
    // numbers too large for a double, fail the finite test.
    char* end = nullptr;
    number = std::strtod (text, &end);
    if (end == text || ! std::isfinite (number))
        return false;
    while (*end == ' ')
        ++end;
    return *end == 0;
}
} // namespace

ClapParameterBridge::ClapParameterBridge (juce::AudioProcessorValueTreeState& parameters, const juce::String& footswitchId)
    : state (parameters)
{
    // One slot is added per parameter, in the processor's own order, so a slot's position equals
    // the parameter index that the listener callbacks receive. Skipping or reordering a parameter
    // here would make edits go out under another parameter's id.
    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        jassert (ranged != nullptr); // every parameter of the pedal has an ID and a range
        auto slot = std::make_unique<Slot>();
        slot->parameter = ranged;
        slot->rawValue = state.getRawParameterValue (ranged->paramID);
        slot->id = idFor (ranged->paramID);
        slot->isFootswitch = ranged->paramID == footswitchId;
        ranged->addListener (this);
        slots.push_back (std::move (slot));
    }
}

ClapParameterBridge::~ClapParameterBridge()
{
    // The parameters belong to the processor and would otherwise keep a pointer to this bridge;
    // the processor must therefore outlive it.
    for (auto& slot : slots)
        slot->parameter->removeListener (this);
}

clap_id ClapParameterBridge::idFor (const juce::String& parameterId)
{
    // The framework's VST3 client hashes the ID and clears the top bit for
    // hosts that take parameter IDs as signed.
    return static_cast<clap_id> (parameterId.hashCode()) & 0x7fffffffu;
}

const ClapParameterBridge::Slot* ClapParameterBridge::find (clap_id id) const noexcept
{
    // A linear search, without a lock or an allocation. If two parameters hashed to the same id,
    // the first slot would answer for both.
    for (auto& slot : slots)
        if (slot->id == id)
            return slot.get();
    return nullptr;
}

double ClapParameterBridge::plainValue (const Slot& slot)
{
    return (double) slot.rawValue->load();
}

bool ClapParameterBridge::getInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= slots.size())
        return false;

    const auto& slot = *slots[index];
    const auto& range = slot.parameter->getNormalisableRange();
    info = {};
    info.id = slot.id;
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    // The host then treats the range as whole steps rather than a continuous sweep.
    if (slot.parameter->isDiscrete())
        info.flags |= CLAP_PARAM_IS_STEPPED;
    if (slot.isFootswitch)
        info.flags |= CLAP_PARAM_IS_BYPASS;
    info.cookie = nullptr;
    // One character fewer than the field holds leaves room for the terminator; names with
    // multi-byte characters are cut to size by copyText().
    copyText (slot.parameter->getName (CLAP_NAME_SIZE - 1), info.name, sizeof (info.name));
    info.module[0] = 0;
    info.min_value = (double) range.start;
    info.max_value = (double) range.end;
    // The framework keeps defaults as 0 to 1, while the host is given plain values, the same unit
    // as the range above.
    info.default_value = (double) slot.parameter->convertFrom0to1 (slot.parameter->getDefaultValue());
    return true;
}

bool ClapParameterBridge::getValue (clap_id id, double& value) const
{
    const auto* slot = find (id);
    if (slot == nullptr)
        return false;
    value = plainValue (*slot);
    return true;
}

bool ClapParameterBridge::valueToText (clap_id id, double value, char* display, uint32_t size) const
{
    const auto* slot = find (id);
    if (slot == nullptr || display == nullptr || size == 0 || std::isnan (value))
        return false;

    const auto& range = slot->parameter->getNormalisableRange();
    // A value outside the range is shown as the nearest end, not refused; NaN was turned away
    // above because clamping cannot order it.
    const auto plain = juce::jlimit (range.start, range.end, (float) value);
    copyText (slot->parameter->getText (slot->parameter->convertTo0to1 (plain), (int) size - 1), display, size);
    return true;
}

bool ClapParameterBridge::textToValue (clap_id id, const char* display, double& value) const
{
    const auto* slot = find (id);
    if (slot == nullptr || display == nullptr)
        return false;

    const auto text = juce::String::fromUTF8 (display).trim();
    // Switches accept the words in any letter case, and numbers split at one half: "0.5" turns the
    // switch on and "0.4" turns it off.
    if (slot->parameter->isBoolean())
    {
        // The switch's own words, and numbers as hosts type them.
        double number = 0.0;
        const auto lower = text.toLowerCase();
        if (lower == "on" || lower == "off")
            value = lower == "on" ? 1.0 : 0.0;
        else if (parseNumber (text.toRawUTF8(), number))
            value = number >= 0.5 ? 1.0 : 0.0;
        else
            return false;
        return true;
    }

    double number = 0.0;
    if (! parseNumber (text.toRawUTF8(), number))
        return false;
    const auto& range = slot->parameter->getNormalisableRange();
    // Clamped before snapping: in a range of 0 to 10 with steps of 0.5, "12" gives 10 and "3.3"
    // gives 3.5. The value is handed back to the host and not applied here.
    value = (double) range.snapToLegalValue (juce::jlimit (range.start, range.end, (float) number));
    return true;
}

void ClapParameterBridge::applyHostEvent (const clap_event_header_t& event) noexcept
{
    // The size test guards the cast below: the header may be read as a value event only if the
    // whole event is there.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE
        || event.size < sizeof (clap_event_param_value_t))
        return;

    const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
    if (std::isnan (change.value))
        return;

    for (auto& slot : slots)
    {
        if (slot->id != change.param_id)
            continue;

        auto& parameter = *slot->parameter;
        const auto& range = parameter.getNormalisableRange();
        // Clamped as a double and narrowed afterwards, so a huge value from the host cannot
        // overflow the float.
        const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, change.value);
        // Through the parameter's own mapping, so the value lands on its grid
        // (a switch on 0 or 1) exactly as a restored or edited one would.
        const auto plain = parameter.convertFrom0to1 (parameter.convertTo0to1 (clamped));
        parameter.setValue (parameter.convertTo0to1 (plain));
        // The order of these stores matters. The value goes in before the slot's mark, and the
        // mark before the shared flag, so a main thread that sees the flag also finds the mark and
        // the value behind it.
        slot->rawValue->store (plain);
        slot->setByHost.store (true);
        hostValuesWaiting.store (true);
        return;
    }
}

void ClapParameterBridge::syncHostValues()
{
    // The flag is cleared before the slots are read, not after. A host value that arrives during
    // the loop raises it again, so the worst outcome is one extra pass next time; clearing it at
    // the end could lose that value.
    if (! hostValuesWaiting.exchange (false))
        return;

    // The notifications below also reach this bridge's own listener, which would queue them for
    // the host as if the user had made the edits.
    ScopedQuietChanges quiet (*this);
    for (auto& slot : slots)
    {
        if (! slot->setByHost.exchange (false))
            continue;

        // The tree first: the framework then finds the processor's value
        // already equal and leaves it; the listeners (the editor) follow.
        const auto plain = slot->rawValue->load();
        state.getParameterAsValue (slot->parameter->paramID) = plain;
        slot->parameter->sendValueChangedMessageToListeners (slot->parameter->convertTo0to1 (plain));
    }
}

void ClapParameterBridge::queueEditorEvent (EditorEvent event)
{
    // A full queue (no process or flush for a thousand edits) drops the
    // newest; the host reads the values back when it rescans.
    if (editorQueue.getFreeSpace() < 1)
        return;

    // One entry may fall in either part of the ring buffer, before or after the wrap, so both
    // blocks are looked at.
    const auto scope = editorQueue.write (1);
    if (scope.blockSize1 > 0)
        editorEvents[(std::size_t) scope.startIndex1] = event;
    else if (scope.blockSize2 > 0)
        editorEvents[(std::size_t) scope.startIndex2] = event;

    if (onEditorEventQueued)
        onEditorEventQueued();
}

void ClapParameterBridge::parameterValueChanged (int parameterIndex, float newValue)
{
    // The index is checked because it comes from the framework and is used directly to pick a
    // slot.
    if (quietDepth > 0 || parameterIndex < 0 || (std::size_t) parameterIndex >= slots.size())
        return;
    const auto& slot = *slots[(std::size_t) parameterIndex];
    // Listeners receive the normalised value, while the queue and the host work in plain units.
    queueEditorEvent ({ CLAP_EVENT_PARAM_VALUE, (uint32_t) parameterIndex,
                        (double) slot.parameter->convertFrom0to1 (newValue) });
}

void ClapParameterBridge::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (quietDepth > 0 || parameterIndex < 0 || (std::size_t) parameterIndex >= slots.size())
        return;
    queueEditorEvent ({ (uint16_t) (gestureIsStarting ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END),
                        (uint32_t) parameterIndex, 0.0 });
}

void ClapParameterBridge::sendEditorEvents (const clap_output_events_t& out, uint32_t time) noexcept
{
    // Read once, so entries added while this batch is being sent wait for the next call and the
    // loop stays bounded.
    const auto ready = editorQueue.getNumReady();
    if (ready == 0)
        return;

    const auto scope = editorQueue.read (ready);
    const auto send = [&] (int start, int size)
    {
        for (int i = start; i < start + size; ++i)
        {
            const auto& queued = editorEvents[(std::size_t) i];
            const auto id = slots[queued.slot]->id;
            // The size is filled in below, once the event's kind is known, as the two structures
            // differ in length.
            clap_event_header_t header { 0, time, CLAP_CORE_EVENT_SPACE_ID, queued.type, 0 };

            if (queued.type == CLAP_EVENT_PARAM_VALUE)
            {
                clap_event_param_value_t value {};
                header.size = sizeof (value);
                value.header = header;
                value.param_id = id;
                value.cookie = nullptr;
                // Minus one in these four fields means no particular note, port, channel or key:
                // the change applies to the whole plug-in.
                value.note_id = -1;
                value.port_index = -1;
                value.channel = -1;
                value.key = -1;
                value.value = queued.value;
                out.try_push (&out, &value.header);
            }
            else
            {
                clap_event_param_gesture_t gesture {};
                header.size = sizeof (gesture);
                gesture.header = header;
                gesture.param_id = id;
                out.try_push (&out, &gesture.header);
            }
        }
    };
    // The part before the wrap is older, so it goes first; otherwise a gesture's end could reach
    // the host ahead of its beginning.
    send (scope.startIndex1, scope.blockSize1);
    send (scope.startIndex2, scope.blockSize2);
}
