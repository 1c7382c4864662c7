/*
 * Turns raw MIDI bytes into actions on the pedal's parameters through a table holding one optional
 * CC number per control, and turns that table into a line of text and back. An accepted message
 * takes one of two paths: while a learn is pending it rewrites the table and yields no action,
 * otherwise it is looked up and may yield a set or a toggle. The table is indexed by the control's
 * enum value, so its slots and allControls must keep the same order. Nothing here locks, so calls
 * that change a map must not overlap with others on it.
 */
#include "MidiControlMap.h"

#include <algorithm>
#include <vector>

namespace kr9midi
{
namespace
{
constexpr std::string_view formatTag = "kr9-midi-map/1";
constexpr std::string_view modeKey = "footswitch-mode";
constexpr std::string_view noNumber = "none";

// These strings are the keys of the saved text and, except for the footswitch, the parameter IDs
// too: changing one makes parse refuse maps saved before.
const char* keyOf (Control control)
{
    switch (control)
    {
        case Control::decay: return "decay";
        case Control::tone: return "tone";
        case Control::level: return "level";
        case Control::footswitch: return "footswitch";
    }
    return "";
}

const char* modeName (FootswitchMode mode)
{
    return mode == FootswitchMode::follow ? "follow" : "toggle";
}

// Empty tokens are kept, so a double or trailing space adds one and parse refuses the text. The
// views point into the caller's text.
std::vector<std::string_view> splitOnSpaces (std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const auto end = std::min (text.find (' ', start), text.size());
        tokens.push_back (text.substr (start, end - start));
        start = end + 1;
    }
    return tokens;
}

// Plain decimal digits only, within the learnable numbers.
std::optional<int> parseNumber (std::string_view text)
{
    // Three digits are enough for 119 and keep the sum below from overflowing.
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // A leading zero is refused so that each number has one spelling: "7" and "0" pass, "07" does
    // not.
    if (value > MidiControlMap::highestLearnableNumber || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    return value;
}
} // namespace

const char* parameterId (Control control)
{
    return control == Control::footswitch ? "bypass" : keyOf (control);
}

void MidiControlMap::beginLearn (Control control)
{
    learning = control;
}

std::optional<int> MidiControlMap::numberFor (Control control) const noexcept
{
    return numbers[indexOf (control)];
}

void MidiControlMap::clear() noexcept
{
    // The footswitch mode is not part of what is cleared and stays as chosen.
    numbers = {};
    learning = std::nullopt;
    footswitchHigh = false;
}

std::optional<Action> MidiControlMap::handle (const std::uint8_t* bytes, std::size_t size, bool* learnCompleted)
{
    if (learnCompleted != nullptr)
        *learnCompleted = false;

    // A control change is exactly a status byte and two data bytes; a shorter
    // event (running status, a lone real-time byte) or a longer one (sysex) is
    // not one, whatever its first byte.
    if (bytes == nullptr || size != 3 || (bytes[0] & 0xf0) != 0xb0 || bytes[1] > 0x7f || bytes[2] > 0x7f)
        return std::nullopt;

    const int number = bytes[1];
    const int value = bytes[2];
    // Tested before the learn, so a channel mode message leaves a pending learn waiting.
    if (number > highestLearnableNumber)
        return std::nullopt;

    if (learning.has_value())
    {
        // Unbinding first keeps a number on one control at most; the lookup below stops at the
        // first match.
        for (auto& bound : numbers)
            if (bound == number)
                bound = std::nullopt;
        numbers[indexOf (*learning)] = number;
        // The press that teaches the number counts as already seen: after learning on 127, another
        // 127 toggles nothing until a value of 63 or less has come.
        if (*learning == Control::footswitch)
            footswitchHigh = value > 63;
        learning = std::nullopt;
        if (learnCompleted != nullptr)
            *learnCompleted = true;
        return std::nullopt;
    }

    const auto found = std::find (numbers.begin(), numbers.end(), number);
    if (found == numbers.end())
        return std::nullopt;

    const auto control = allControls[(std::size_t) (found - numbers.begin())];
    if (control != Control::footswitch)
        return Action { Action::Kind::setValue, control, (float) value / 127.0f };

    // In toggle mode the values 0, 127, 127, 0 give one toggle, at the first 127. The level is
    // remembered in follow mode too, so changing mode with the switch held down does not make a
    // press.
    const bool high = value > 63;
    const bool pressed = high && ! footswitchHigh;
    footswitchHigh = high;

    if (mode == FootswitchMode::follow)
        return Action { Action::Kind::setValue, control, high ? 1.0f : 0.0f };
    if (pressed)
        return Action { Action::Kind::toggleBypass, control, 0.0f };
    return std::nullopt;
}

std::string MidiControlMap::serialise() const
{
    std::string text (formatTag);
    for (const auto control : allControls)
    {
        const auto number = numberFor (control);
        text += ' ';
        text += keyOf (control);
        text += '=';
        text += number.has_value() ? std::to_string (*number) : std::string (noNumber);
    }
    text += ' ';
    text += modeKey;
    text += '=';
    text += modeName (mode);
    return text;
}

std::optional<MidiControlMap> MidiControlMap::parse (std::string_view text)
{
    const auto tokens = splitOnSpaces (text);
    // The tag, every control and the mode, each once.
    if (tokens.size() != allControls.size() + 2 || tokens[0] != formatTag)
        return std::nullopt;

    // Filled apart and returned only at the end, so a refused text never yields half a map. The
    // token count, with repeats refused below, proves that no key is missing.
    MidiControlMap map;
    std::array<bool, allControls.size()> controlSeen {};
    bool modeSeen = false;

    for (std::size_t i = 1; i < tokens.size(); ++i)
    {
        const auto token = tokens[i];
        const auto equals = token.find ('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const auto key = token.substr (0, equals);
        const auto value = token.substr (equals + 1);

        if (key == modeKey)
        {
            if (modeSeen)
                return std::nullopt;
            modeSeen = true;
            if (value == modeName (FootswitchMode::toggle))
                map.mode = FootswitchMode::toggle;
            else if (value == modeName (FootswitchMode::follow))
                map.mode = FootswitchMode::follow;
            else
                return std::nullopt;
            continue;
        }

        const auto control = std::find_if (allControls.begin(), allControls.end(), [key] (Control c) { return key == keyOf (c); });
        if (control == allControls.end() || controlSeen[indexOf (*control)])
            return std::nullopt;
        controlSeen[indexOf (*control)] = true;

        if (value == noNumber)
            continue;
        const auto number = parseNumber (value);
        // A number already bound to another control is refused, as learning could never have
        // produced it.
        if (! number.has_value() || std::find (map.numbers.begin(), map.numbers.end(), number) != map.numbers.end())
            return std::nullopt;
        map.numbers[indexOf (*control)] = number;
    }
    return map;
}
} // namespace kr9midi
