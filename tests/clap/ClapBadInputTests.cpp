// What a careless or hostile host hands the plug-in: calls out of order,
// unknown parameter ids, values that are not numbers or out of range, a
// state load while the audio runs, editor calls it cannot serve. Each is
// refused or clamped, nothing crashes, and the state is not disturbed.

#include "ClapFixture.h"
#include "WindowApis.h"

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

using namespace kr9claptest;

namespace
{
// The limits the tests send as parameter values. Neither can be caught by an equality test against
// itself in the same way: NaN is unequal even to itself, while infinity compares normally and can
// be clamped.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Compares bit patterns, so a NaN matches the same NaN, which == would deny, and -0.0 does not
// pass for 0.0.
bool sameValue (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// Catches NaN and both infinities. Audio with no samples counts as finite.
bool allFinite (const Stereo& audio)
{
    for (const auto& channel : audio)
        for (const float s : channel)
            if (! std::isfinite (s))
                return false;
    return true;
}
} // namespace

TEST (ClapBadInput, ProcessBeforeActivateIsAnError)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    std::vector<float> left (64, 0.5f), right (64, 0.5f);
    // The same pointers serve as input and output, so the pedal processes in place.
    float* channels[] { left.data(), right.data() };
    kr9clap::InputEvents none;
    kr9clap::OutputEvents out;
    EXPECT_EQ (plugin->process (channels, channels, 2, 64, none, out), CLAP_PROCESS_ERROR);

    // Still usable afterwards.
    ASSERT_TRUE (plugin->activate (44100.0, 1, 64));
    // Blocks of 64 stay within the maximum block size given to activate.
    EXPECT_TRUE (allFinite (renderThroughClap (*plugin, kr9test::stereoNoise (640), 64)));
}

TEST (ClapBadInput, UnknownParameterIdsAreRefused)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    const auto before = plugin->saveState();

    // CLAP_INVALID_ID is the value CLAP reserves for "no parameter", so a lookup must not treat it
    // as an ordinary id.
    for (const clap_id id : { clap_id (0), clap_id (1), clap_id (95459259), CLAP_INVALID_ID })
    {
        SCOPED_TRACE (id);
        EXPECT_FALSE (plugin->paramValue (id).has_value());
        EXPECT_FALSE (plugin->valueToText (id, 0.5).has_value());
        EXPECT_FALSE (plugin->textToValue (id, "0.5").has_value());
    }

    // Flushed while the plug-in is inactive. Comparing the whole saved state afterwards also shows
    // an event that landed on the wrong parameter.
    kr9clap::InputEvents events;
    events.addParamValue (0, 12345, 0.9);
    events.addParamValue (0, CLAP_INVALID_ID, 0.9);
    kr9clap::OutputEvents out;
    plugin->flush (events, out);
    EXPECT_EQ (plugin->saveState(), before);

    clap_param_info_t info {};
    const auto* params = static_cast<const clap_plugin_params_t*> (plugin->extension (CLAP_EXT_PARAMS));
    ASSERT_NE (params, nullptr);
    // get_info takes an index, not an id: 4 has to lie past the last parameter, and the largest
    // 32-bit index must not wrap round to a real one.
    EXPECT_FALSE (params->get_info (plugin->raw(), 4, &info));
    EXPECT_FALSE (params->get_info (plugin->raw(), 0xffffffffu, &info));
    // Decay's id is valid, so these calls have to be refused for their null pointers. The raw
    // function table is used to pass the nulls straight in.
    EXPECT_FALSE (params->get_value (plugin->raw(), decayId, nullptr));
    EXPECT_FALSE (params->value_to_text (plugin->raw(), decayId, 0.5, nullptr, 16));
    EXPECT_FALSE (params->text_to_value (plugin->raw(), decayId, nullptr, nullptr));
    EXPECT_FALSE (plugin->textToValue (decayId, "loud").has_value());
}

namespace
{
struct ValueCase
{
    const char* name;
    double sent;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase. Failures then print the case's name instead of its bytes.
void PrintTo (const ValueCase& c, std::ostream* os) { *os << c.name; }

const ValueCase valueCases[] {
    { "NaN", nan }, { "PlusInfinity", inf }, { "MinusInfinity", -inf }, { "AboveRange", 7.5 }, { "BelowRange", -0.25 },
};

class ClapOutOfRangeValue : public ::testing::TestWithParam<ValueCase> {};
} // namespace

// Through flush while inactive and through process mid-block: the value is
// ignored or clamped into 0..1, and the audio stays finite.
TEST_P (ClapOutOfRangeValue, IsIgnoredOrClamped)
{
    const auto& c = GetParam();
    for (const auto id : { decayId, toneId, levelId, bypassId })
    {
        SCOPED_TRACE (id);
        // A new instance for each id, so that a value sent to one parameter cannot affect the
        // check of the next.
        auto plugin = createPedal();
        ASSERT_NE (plugin, nullptr);
        const auto before = *plugin->paramValue (id);
        // NaN has no place in the range, and std::clamp would hand it back unchanged, so the only
        // accepted result is the old value. Otherwise 7.5 gives 1.0 and -0.25 gives 0.0.
        const auto clamped = std::isnan (c.sent) ? before : std::clamp (c.sent, 0.0, 1.0);
        // Bypass is a switch and holds 0 or 1, with 0.5 counting as on.
        const auto roundedIfSwitch = [&] (double v) { return id == bypassId ? (v >= 0.5 ? 1.0 : 0.0) : v; };

        kr9clap::InputEvents events;
        events.addParamValue (0, id, c.sent);
        kr9clap::OutputEvents out;
        plugin->flush (events, out);
        const auto afterFlush = *plugin->paramValue (id);
        // Either policy passes: keeping the old value or taking the clamped one. With 7.5 sent to
        // Decay, that is its former value or exactly 1.0.
        EXPECT_TRUE (sameValue (afterFlush, before) || sameValue (afterFlush, roundedIfSwitch (clamped))) << afterFlush;

        ASSERT_TRUE (plugin->activate (44100.0, 1, 256));
        // Sample 300 is 44 samples into the second block of 256, so the change falls inside a
        // block and not on its edge.
        const auto rendered = renderThroughClap (*plugin, kr9test::stereoNoise (2048), 256, { { 300, id, c.sent } });
        EXPECT_TRUE (allFinite (rendered));
        const auto afterProcess = *plugin->paramValue (id);
        // A held NaN fails here too, since its comparisons are false.
        EXPECT_GE (afterProcess, 0.0);
        EXPECT_LE (afterProcess, 1.0);
    }
}

// GoogleTest allows only letters and digits in these names, hence "MinusInfinity" and not "-inf".
INSTANTIATE_TEST_SUITE_P (Cases, ClapOutOfRangeValue, ::testing::ValuesIn (valueCases),
                          [] (const auto& entry) { return std::string (entry.param.name); });

TEST (ClapBadInput, MalformedEventsAreSkipped)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (44100.0, 1, 128));
    ASSERT_TRUE (plugin->startProcessing());

    kr9clap::InputEvents events;
    // An event of a space the plug-in does not know, one of an unknown core
    // type, and a value event past the block's end.
    clap_event_param_value_t foreign {};
    // The fields are size, time, space, type and flags. Only the space id sets this apart from a
    // genuine Decay change to 0, so a plug-in that looked at the type alone would apply it.
    foreign.header = { sizeof (foreign), 0, 77, CLAP_EVENT_PARAM_VALUE, 0 };
    foreign.param_id = decayId;
    foreign.value = 0.0;
    events.add (foreign.header);
    clap_event_header_t unknown { sizeof (clap_event_header_t), 1, CLAP_CORE_EVENT_SPACE_ID, 999, 0 };
    events.add (unknown);
    // Time 500 is beyond the 128 frames of the block. The three events are added in time order (0,
    // 1, 500), as CLAP requires of an input list.
    events.addParamValue (500, levelId, 0.2);

    std::vector<float> left (128, 0.25f), right (128, -0.25f);
    float* channels[] { left.data(), right.data() };
    kr9clap::OutputEvents out;
    const auto status = plugin->process (channels, channels, 2, 128, events, out);
    EXPECT_NE (status, CLAP_PROCESS_ERROR);
    plugin->pump();
    EXPECT_EQ (valueOf (*plugin, decayId), 0.5f) << "the foreign event was applied";
}

TEST (ClapBadInput, StateLoadsWhileAudioRunsKeepTheAudioClean)
{
    auto source = createPedal();
    ASSERT_NE (source, nullptr);
    kr9clap::InputEvents set;
    set.addParamValue (0, decayId, 0.9);
    set.addParamValue (0, toneId, 0.1);
    kr9clap::OutputEvents ignored;
    source->flush (set, ignored);
    // Taken from a separate instance, so the plug-in under test meets these values only by loading
    // them. The two states differ in Decay and Tone, which makes each load a real change.
    const auto blob = *source->saveState();
    const auto defaults = *createPedal()->saveState();

    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (48000.0, 1, 128));

    std::atomic<bool> stop { false };
    std::atomic<int> nonFinite { 0 }, blocks { 0 };
    std::thread audio ([&]
    {
        // CLAP wants processing started and stopped on the audio thread, so both calls are made
        // here. An ASSERT would leave the lambda early with blocks still at 0, and the wait below
        // would not end.
        EXPECT_TRUE (plugin->startProcessing());
        auto noise = kr9test::stereoNoise (128);
        kr9clap::InputEvents none;
        kr9clap::OutputEvents out;
        while (! stop.load())
        {
            // A fresh copy each time: processing is in place, and without it the pedal's output
            // would become its next input.
            auto block = noise;
            float* channels[] { block[0].data(), block[1].data() };
            plugin->process (channels, channels, 2, 128, none, out);
            out.clear();
            for (const auto& channel : block)
                for (const float s : channel)
                    nonFinite += std::isfinite (s) ? 0 : 1;
            ++blocks;
        }
        plugin->stopProcessing();
    });

    for (int i = 0; i < 200; ++i)
    {
        // Even rounds load the changed state and odd rounds the defaults. The last round is 199,
        // so the defaults are what must remain at the end.
        const auto& which = i % 2 == 0 ? blob : defaults;
        // EXPECT, not ASSERT: returning from the test here would destroy a thread that is still
        // joinable, which ends the program.
        EXPECT_TRUE (plugin->loadState (which.data(), which.size(), 16));
        plugin->pump();
    }
    // The loads may finish before the audio thread gets going. Waiting for ten blocks ensures that
    // a count of zero bad samples rests on audio that was rendered.
    while (blocks.load() < 10)
        std::this_thread::yield();
    stop.store (true);
    // The thread uses this function's locals by reference, so it must end before they go. Joining
    // also means processing has stopped before deactivate is called.
    audio.join();

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_EQ (valueOf (*plugin, decayId), 0.5f) << "the last state loaded holds";
    plugin->deactivate();
    EXPECT_EQ (plugin->saveState(), defaults);
}

TEST (ClapBadInput, EditorCallsItCannotServeAreRefused)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    const auto timersBefore = plugin->timerCount();

    const auto apis = platformWindowApis();
    // The native name with one trailing space: a comparison of prefixes would accept it, an exact
    // one does not.
    const auto nearMiss = std::string (apis.native) + " ";
    EXPECT_FALSE (plugin->guiIsApiSupported (apis.native, true)) << "floating";
    EXPECT_FALSE (plugin->guiIsApiSupported (CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (plugin->guiIsApiSupported (nearMiss.c_str(), false));
    // The one combination that must be accepted, so a plug-in that refused everything would fail.
    EXPECT_TRUE (plugin->guiIsApiSupported (apis.native, false));

    EXPECT_FALSE (plugin->guiCreate (apis.foreign, false));
    EXPECT_FALSE (plugin->guiCreate (apis.native, true));
    EXPECT_FALSE (plugin->guiCreate ("", false));

    // Nothing created: these find no editor.
    uint32_t width = 0, height = 0;
    EXPECT_FALSE (plugin->guiGetSize (width, height));
    EXPECT_FALSE (plugin->guiShow());
    EXPECT_FALSE (plugin->guiSetParent (0x1234));
    EXPECT_EQ (plugin->timerCount(), timersBefore) << "a refused editor left a timer";

    const auto* gui = static_cast<const clap_plugin_gui_t*> (plugin->extension (CLAP_EXT_GUI));
    ASSERT_NE (gui, nullptr);
    EXPECT_FALSE (gui->create (plugin->raw(), nullptr, false));
    EXPECT_FALSE (gui->is_api_supported (plugin->raw(), nullptr, false));
    // A host may set a scale before creating the editor, so the value itself has to be the reason
    // for refusal. NaN needs its own case because a test such as "scale <= 0" is false for it.
    EXPECT_FALSE (gui->set_scale (plugin->raw(), 0.0));
    EXPECT_FALSE (gui->set_scale (plugin->raw(), -2.0));
    EXPECT_FALSE (gui->set_scale (plugin->raw(), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE (gui->set_parent (plugin->raw(), nullptr));
    gui->destroy (plugin->raw()); // with none created: nothing happens

    EXPECT_EQ (valueOf (*plugin, decayId), 0.5f);
}
