// The app's MIDI map on raw message bytes: learning and cancelling, what a
// control change does to a knob and to the footswitch in either mode, what is
// ignored, and the settings text it is kept as.

#include "CaseName.h"
#include "midi/MidiControlMap.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace kr9midi;

namespace
{
using Bytes = std::vector<std::uint8_t>;

using kr9test::caseName;

// The channel goes in the status byte's low four bits and counts from 0, so channel = 15 is MIDI
// channel 16.
Bytes cc (int number, int value, int channel = 0)
{
    return { (std::uint8_t) (0xb0 | channel), (std::uint8_t) number, (std::uint8_t) value };
}

std::optional<Action> send (MidiControlMap& map, const Bytes& message, bool* learned = nullptr)
{
    return map.handle (message.data(), message.size(), learned);
}

// decay 20, tone 21, level 22, footswitch 64, learned in that order.
MidiControlMap fullMap (FootswitchMode mode = FootswitchMode::toggle)
{
    MidiControlMap map;
    const std::pair<Control, int> bindings[] = { { Control::decay, 20 }, { Control::tone, 21 }, { Control::level, 22 }, { Control::footswitch, 64 } };
    // A learn ends with the first control change it takes, so beginLearn is called afresh for each
    // control. Teaching with value 0 leaves the footswitch released, so the first value above 63
    // in a test counts as a press.
    for (const auto& [control, number] : bindings)
    {
        map.beginLearn (control);
        send (map, cc (number, 0));
    }
    map.setFootswitchMode (mode);
    return map;
}

// Turns an action into text so that results compare as strings and failures read plainly.
// std::to_string keeps six decimals: 64 / 127 becomes 0.503937, so smaller differences between
// values do not show.
std::string describe (const std::optional<Action>& action)
{
    if (! action.has_value())
        return "nothing";
    if (action->kind == Action::Kind::toggleBypass)
        return std::string ("toggle ") + parameterId (action->control);
    return std::string ("set ") + parameterId (action->control) + " " + std::to_string (action->value);
}

// Expected texts go through describe() as well, so they carry the same parameter name and the same
// rounding as the actual ones.
std::string set (Control control, float value)
{
    return describe (Action { Action::Kind::setValue, control, value });
}

const std::string toggle = "toggle bypass";
const std::string nothing = "nothing";
} // namespace

// ---------------------------------------------------------------------------
// Learning: what binds, what does not, and what a cancel leaves.

struct LearnCase
{
    std::string what;
    MidiControlMap start;
    Control learned;
    std::vector<Bytes> before;  // sent while learning, none of which may bind
    bool cancel;                // the learn is cancelled after them
    Bytes last;                 // then this one
    std::optional<int> expectedNumber;
    // Tone is watched besides the learned control because it holds 21 in a full map and loses it
    // when another control learns 21.
    std::optional<int> expectedToneNumber;
};

[[maybe_unused]] static void PrintTo (const LearnCase& c, std::ostream* os) { *os << c.what; }

class MidiMapLearning : public testing::TestWithParam<LearnCase> {};

TEST_P (MidiMapLearning, BindsTheNextControlChangeOnly)
{
    const auto& c = GetParam();
    auto map = c.start;
    map.beginLearn (c.learned);

    for (const auto& message : c.before)
    {
        // Starts as true so that the check below shows handle() writing false, not just leaving
        // the flag alone.
        bool learned = true;
        EXPECT_EQ (describe (send (map, message, &learned)), nothing);
        EXPECT_FALSE (learned);
        EXPECT_EQ (map.controlBeingLearned(), c.learned) << "a message that is no learnable CC ended the learn";
    }
    if (c.cancel)
        map.cancelLearn();

    bool learned = false;
    const auto action = send (map, c.last, &learned);
    // After a cancel the message is an ordinary one and must not report a learn. Its action is
    // left unchecked, as it could belong to a control already bound to that number.
    EXPECT_EQ (learned, ! c.cancel);
    if (! c.cancel)
    {
        EXPECT_EQ (describe (action), nothing) << "the message that teaches a control also moved it";
    }
    EXPECT_EQ (map.controlBeingLearned(), std::nullopt);
    EXPECT_EQ (map.numberFor (c.learned), c.expectedNumber);
    EXPECT_EQ (map.numberFor (Control::tone), c.expectedToneNumber);
}

// A number belongs to at most one control: when decay learns 21 it gives up 20, and tone, which
// had 21, ends with none. In the last case 121 and 123 are channel mode numbers (120 to 127), 0x80
// is no data byte since its top bit is set, and the sysex holds a whole control change that must
// not be picked out. The learn outlasts them all and takes 31.
INSTANTIATE_TEST_SUITE_P (
    Cases, MidiMapLearning,
    testing::Values (
        LearnCase { "next CC binds an unmapped knob", {}, Control::decay, {}, false, cc (7, 90), 7, std::nullopt },
        LearnCase { "a CC on channel 16 binds as well", {}, Control::decay, {}, false, cc (7, 90, 15), 7, std::nullopt },
        LearnCase { "relearning replaces the knob's number", fullMap(), Control::decay, {}, false, cc (30, 1), 30, 21 },
        LearnCase { "a number taken from another control leaves that one unbound", fullMap(), Control::decay, {}, false, cc (21, 1), 21, std::nullopt },
        LearnCase { "cancel keeps the old map", fullMap(), Control::decay, {}, true, cc (30, 1), 20, 21 },
        LearnCase { "cancel of a first learn leaves the control unbound", {}, Control::level, {}, true, cc (30, 1), std::nullopt, std::nullopt },
        LearnCase { "notes, sysex, short events and mode messages do not bind", fullMap(), Control::level,
                    { { 0x90, 30, 100 }, { 0xf0, 0xb0, 30, 1, 0xf7 }, { 0xb0, 30 }, { 30, 1 }, { 0xf8 }, cc (121, 0), cc (123, 0), { 0xb0, 0x80, 1 }, {} },
                    false, cc (31, 5), 31, 21 }),
    [] (const testing::TestParamInfo<LearnCase>& param) { return caseName (param.param.what); });

TEST (MidiMapLearningFootswitch, TheTeachingPressDoesNotCountAsAPress)
{
    MidiControlMap map;
    map.beginLearn (Control::footswitch);
    // 127 binds number 64 to the footswitch. The 0 that follows is a release and gives nothing;
    // the next 127 rises past 63 and toggles once.
    send (map, cc (64, 127));
    // Released, then pressed again: one toggle, for the second press only.
    EXPECT_EQ (describe (send (map, cc (64, 0))), nothing);
    EXPECT_EQ (describe (send (map, cc (64, 127))), toggle);
}

// ---------------------------------------------------------------------------
// A learned map receiving one message each.

struct MessageCase
{
    std::string what;
    Bytes message;
    std::string expected;
};

[[maybe_unused]] static void PrintTo (const MessageCase& c, std::ostream* os) { *os << c.what; }

class MidiMapMessages : public testing::TestWithParam<MessageCase> {};

TEST_P (MidiMapMessages, ActOnLearnedControlChangesOnly)
{
    // Each case starts from a fresh map, so no earlier message affects the result.
    auto map = fullMap (FootswitchMode::follow);
    EXPECT_EQ (describe (send (map, GetParam().message)), GetParam().expected);
}

// A value v becomes v / 127, so 1 gives 0.007874. The map was learned on channel 1 and level still
// moves on channel 10: the number alone selects the control. Several refused messages carry 20,
// decay's number, and 100, so reading them loosely would move decay. Three data bytes have the
// right length but no status; the four-byte message starts correctly but is too long.
INSTANTIATE_TEST_SUITE_P (
    Cases, MidiMapMessages,
    testing::Values (
        MessageCase { "value 0 is the bottom of the range", cc (20, 0), set (Control::decay, 0.0f) },
        MessageCase { "value 127 is the top of the range", cc (20, 127), set (Control::decay, 1.0f) },
        MessageCase { "values between are proportional", cc (21, 64), set (Control::tone, 64.0f / 127.0f) },
        MessageCase { "any channel", cc (22, 1, 9), set (Control::level, 1.0f / 127.0f) },
        MessageCase { "an unlearned number", cc (23, 100), nothing },
        MessageCase { "a note on with a learned number as its key", { 0x90, 20, 100 }, nothing },
        MessageCase { "poly aftertouch, the status just below", { 0xa0, 20, 100 }, nothing },
        MessageCase { "program change, two bytes", { 0xc0, 20 }, nothing },
        MessageCase { "a control change cut to two bytes", { 0xb0, 20 }, nothing },
        MessageCase { "a status byte alone", { 0xb0 }, nothing },
        MessageCase { "running status: data bytes without a status", { 20, 100 }, nothing },
        MessageCase { "running status: three data bytes", { 20, 100, 21 }, nothing },
        MessageCase { "a sysex holding a control change", { 0xf0, 0xb0, 20, 100, 0xf7 }, nothing },
        MessageCase { "a control change with a byte too many", { 0xb0, 20, 100, 0 }, nothing },
        MessageCase { "a status byte where a data byte belongs", { 0xb0, 20, 0xf8 }, nothing },
        MessageCase { "a real-time clock byte", { 0xf8 }, nothing },
        MessageCase { "an empty event", {}, nothing },
        MessageCase { "all notes off", cc (123, 0), nothing }),
    [] (const testing::TestParamInfo<MessageCase>& param) { return caseName (param.param.what); });

TEST (MidiMapMessagesWithoutData, ANullBufferIsIgnored)
{
    auto map = fullMap();
    // The length says 3 although the buffer is null, so handle() can't rely on the size alone
    // before it reads.
    EXPECT_EQ (map.handle (nullptr, 3), std::nullopt);
}

// ---------------------------------------------------------------------------
// The footswitch's CC as a stream of values, in either mode.

struct FootswitchCase
{
    std::string what;
    FootswitchMode mode;
    std::vector<int> values;
    std::vector<std::string> expected;
};

[[maybe_unused]] static void PrintTo (const FootswitchCase& c, std::ostream* os) { *os << c.what; }

class MidiMapFootswitch : public testing::TestWithParam<FootswitchCase> {};

TEST_P (MidiMapFootswitch, TogglesOnEachPressOrFollowsTheValue)
{
    const auto& c = GetParam();
    // One map takes the whole row, since toggling depends on the value before: a press is a rise
    // from 63 or below to 64 or above.
    auto map = fullMap (c.mode);
    std::vector<std::string> got;
    for (const int value : c.values)
        got.push_back (describe (send (map, cc (64, value))));
    EXPECT_EQ (got, c.expected);
}

const std::string bypassOn = set (Control::footswitch, 1.0f);
const std::string bypassOff = set (Control::footswitch, 0.0f);

// In the second case 63 gives nothing, 64 presses, 63 releases, 64 presses again, and 65 still
// belongs to that press. Follow mode answers each message whether or not the state changes, so 63
// and then 0 give off twice.
INSTANTIATE_TEST_SUITE_P (
    Cases, MidiMapFootswitch,
    testing::Values (
        FootswitchCase { "toggle: press, hold, release, press", FootswitchMode::toggle, { 127, 127, 0, 127 }, { toggle, nothing, nothing, toggle } },
        FootswitchCase { "toggle: the crossing is from 63 to 64", FootswitchMode::toggle, { 63, 64, 63, 64, 65 }, { nothing, toggle, nothing, toggle, nothing } },
        FootswitchCase { "toggle: a pedal sweeping upwards presses once", FootswitchMode::toggle, { 10, 40, 70, 100, 127 }, { nothing, nothing, toggle, nothing, nothing } },
        FootswitchCase { "follow: above 63 is on", FootswitchMode::follow, { 0, 127, 64, 63, 0 }, { bypassOff, bypassOn, bypassOn, bypassOff, bypassOff } }),
    [] (const testing::TestParamInfo<FootswitchCase>& param) { return caseName (param.param.what); });

TEST (MidiMapFootswitchModeChange, AHeldSwitchIsNotPressedAgainAfterFollowing)
{
    auto map = fullMap (FootswitchMode::follow);
    // Follow mode has to note that the switch is down, though its own answers do not depend on it.
    // Otherwise the repeated 127 after the change of mode would look like a rise from released and
    // toggle bypass without a press.
    send (map, cc (64, 127));
    map.setFootswitchMode (FootswitchMode::toggle);
    EXPECT_EQ (describe (send (map, cc (64, 127))), nothing);
    EXPECT_EQ (describe (send (map, cc (64, 0))), nothing);
    EXPECT_EQ (describe (send (map, cc (64, 127))), toggle);
}

// ---------------------------------------------------------------------------
// The settings text.

TEST (MidiMapText, IsOneLineThatReadsBackToTheSameMap)
{
    // An empty map, a full one in toggle mode and a full one in follow mode, so that both modes
    // and unbound controls make the round trip.
    const MidiControlMap maps[] = { {}, fullMap(), fullMap (FootswitchMode::follow) };
    for (const auto& map : maps)
    {
        const auto text = map.serialise();
        EXPECT_EQ (text.find ('\n'), std::string::npos);
        const auto read = MidiControlMap::parse (text);
        ASSERT_TRUE (read.has_value()) << text;
        EXPECT_TRUE (*read == map) << text;
    }
}

// Settings files written by this version must read back in later ones.
TEST (MidiMapText, KeepsItsWrittenForm)
{
    // The strings are spelt out because a round trip would still pass if the writer and the reader
    // changed together. The order of the fields, the single spaces and "none" are all part of the
    // stored form.
    EXPECT_EQ (fullMap (FootswitchMode::follow).serialise(),
               "kr9-midi-map/1 decay=20 tone=21 level=22 footswitch=64 footswitch-mode=follow");
    EXPECT_EQ (MidiControlMap().serialise(),
               "kr9-midi-map/1 decay=none tone=none level=none footswitch=none footswitch-mode=toggle");
}

TEST (MidiMapText, ClearingEmptiesTheMapAndKeepsTheMode)
{
    auto map = fullMap (FootswitchMode::follow);
    // The four numbers go and the mode stays, as the text below shows. CC 20 moved decay until
    // this call, so sending it afterwards shows that the binding is really gone.
    map.clear();
    EXPECT_EQ (map.serialise(), "kr9-midi-map/1 decay=none tone=none level=none footswitch=none footswitch-mode=follow");
    EXPECT_EQ (describe (send (map, cc (20, 5))), nothing);
}

struct RefusedText
{
    std::string what;
    std::string text;
};

[[maybe_unused]] static void PrintTo (const RefusedText& c, std::ostream* os) { *os << c.what; }

class MidiMapRefusedText : public testing::TestWithParam<RefusedText> {};

TEST_P (MidiMapRefusedText, IsNotReadAsAMap)
{
    // One bad field refuses the whole text, so a caller isn't handed a map with some controls
    // restored and others dropped.
    EXPECT_FALSE (MidiControlMap::parse (GetParam().text).has_value());
}

// Most rows change one thing in a valid line. 120 is refused although it fits a data byte, because
// it is a channel mode number that a learn would not bind either. +2 and 020 would pass a lenient
// number parser, so the digits need a stricter check. Fields are parted by exactly one space, with
// none at the end. The last row stops inside the mode's key, so a valid beginning is not enough.
INSTANTIATE_TEST_SUITE_P (
    Cases, MidiMapRefusedText,
    testing::Values (
        RefusedText { "empty", "" },
        RefusedText { "not a map", "<VALUE name=\"x\"/>" },
        RefusedText { "a later version's tag", "kr9-midi-map/2 decay=20 tone=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "a control missing", "kr9-midi-map/1 decay=20 tone=21 level=22 footswitch-mode=toggle" },
        RefusedText { "the mode missing", "kr9-midi-map/1 decay=20 tone=21 level=22 footswitch=64" },
        RefusedText { "a control twice", "kr9-midi-map/1 decay=20 decay=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "an unknown control", "kr9-midi-map/1 decay=20 tone=21 level=22 volume=64 footswitch-mode=toggle" },
        RefusedText { "one number for two controls", "kr9-midi-map/1 decay=20 tone=20 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "a channel mode number", "kr9-midi-map/1 decay=120 tone=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "a number past 127", "kr9-midi-map/1 decay=200 tone=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "a negative number", "kr9-midi-map/1 decay=-1 tone=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "a signed number", "kr9-midi-map/1 decay=+2 tone=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "a leading zero", "kr9-midi-map/1 decay=020 tone=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "no number", "kr9-midi-map/1 decay= tone=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "no equals sign", "kr9-midi-map/1 decay20 tone=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "an unknown mode", "kr9-midi-map/1 decay=20 tone=21 level=22 footswitch=64 footswitch-mode=latch" },
        RefusedText { "a doubled space", "kr9-midi-map/1  decay=20 tone=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "a trailing space", "kr9-midi-map/1 decay=20 tone=21 level=22 footswitch=64 footswitch-mode=toggle " },
        RefusedText { "a tab", "kr9-midi-map/1\tdecay=20 tone=21 level=22 footswitch=64 footswitch-mode=toggle" },
        RefusedText { "cut short", "kr9-midi-map/1 decay=20 tone=21 level=22 footswitch=64 footswitch-mo" }),
    [] (const testing::TestParamInfo<RefusedText>& param) { return caseName (param.param.what); });
