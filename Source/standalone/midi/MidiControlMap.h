#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Which MIDI control change drives which of the pedal's controls, and what a
// received message does: plain logic on raw message bytes, kept apart from
// devices, threads and windows so that every rule can be tried directly.
//
// A control change (status 0xB0-0xBF, three bytes) on any channel is looked up
// by its number; everything else (notes, sysex, short or running-status
// events, the channel mode numbers 120-127) is ignored. One number drives at
// most one control.
namespace kr9midi
{
enum class Control { decay, tone, level, footswitch };
constexpr std::array<Control, 4> allControls { Control::decay, Control::tone, Control::level, Control::footswitch };

// The parameter a control stands for, as the processor names it.
const char* parameterId (Control control);

// Toggle: each press (the value crossing from 63 or less to above 63) flips
// bypass, as a momentary switch. Follow: bypass is on while the value is above
// 63, as a latching switch.
enum class FootswitchMode { toggle, follow };

struct Action
{
    enum class Kind { setValue, toggleBypass };
    Kind kind = Kind::setValue;
    Control control = Control::decay;
    float value = 0.0f; // the parameter's normalised value, 0 to 1
};

class MidiControlMap
{
public:
    static constexpr int highestLearnableNumber = 119;

    // The next control change binds this control (and unbinds whatever that
    // number drove before); until then the map stays as it was.
    void beginLearn (Control control);
    void cancelLearn() noexcept { learning = std::nullopt; }
    std::optional<Control> controlBeingLearned() const noexcept { return learning; }

    std::optional<int> numberFor (Control control) const noexcept;
    FootswitchMode footswitchMode() const noexcept { return mode; }
    void setFootswitchMode (FootswitchMode newMode) noexcept { mode = newMode; }
    void clear() noexcept;

    // One complete message as a device delivered it. A message that completes
    // a learn binds and does nothing else; true is returned for it through
    // learnCompleted so the caller can keep the new map.
    std::optional<Action> handle (const std::uint8_t* bytes, std::size_t size, bool* learnCompleted = nullptr);

    // The map as one line of text for the settings file, and back. parse
    // refuses (nothing) anything this version would not have written.
    std::string serialise() const;
    static std::optional<MidiControlMap> parse (std::string_view text);

    bool operator== (const MidiControlMap& other) const noexcept { return numbers == other.numbers && mode == other.mode; }

private:
    static std::size_t indexOf (Control control) noexcept { return (std::size_t) control; }

    std::array<std::optional<int>, allControls.size()> numbers {};
    FootswitchMode mode = FootswitchMode::toggle;
    std::optional<Control> learning;
    bool footswitchHigh = false; // the last footswitch value was above 63
};
} // namespace kr9midi
