// The tail a CLAP host is told of follows Decay and the footswitch: the
// plug-in calls clap_host_tail.changed() on the audio thread in the block
// (or flush) where the tail it reports becomes another, once, and never
// while it stays the same, so a host that asked once and keeps the answer
// is told before it would cut the reverb short.

#include "ClapFixture.h"

#include "../../Source/plugin/TailLength.h"

#include <cmath>
#include <functional>
#include <string>

using namespace kr9claptest;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 256;

// The tail in samples for a decay the plug-in holds, none while bypassed.
uint32_t expectedTail (double decay, bool bypassed)
{
    if (bypassed)
        return 0;
    return (uint32_t) std::lround ((double) kr9TailSeconds (heldValue (decayId, decay)) * sampleRate);
}

struct TailRig
{
    std::unique_ptr<kr9clap::ClapPlugin> plugin = createPedal();
    kr9test::Stereo audio = kr9test::Stereo (2, std::vector<float> (blockSize, 0.0f));
    kr9clap::InputEvents events;
    kr9clap::OutputEvents output;

    void block (const std::vector<Change>& changes = {})
    {
        events.clear();
        output.clear();
        for (const auto& change : changes)
            events.addParamValue ((uint32_t) change.sample, change.id, change.value);
        float* channels[] { audio[0].data(), audio[1].data() };
        plugin->process (channels, channels, 2, blockSize, events, output);
    }

    // A flush with processing stopped, as a host sends changes while it
    // does not process: on the audio thread while active.
    void flush (const std::vector<Change>& changes)
    {
        events.clear();
        output.clear();
        for (const auto& change : changes)
            events.addParamValue (0, change.id, change.value);
        const bool wasProcessing = plugin->isProcessing();
        plugin->stopProcessing();
        plugin->flush (events, output);
        if (wasProcessing)
            plugin->startProcessing();
    }
};

struct TailStep
{
    const char* what;
    std::function<void (TailRig&)> act;
    bool tellsHost;
    double decay; // what the plug-in holds afterwards
    bool bypassed;
};
} // namespace

TEST (ClapTail, TheHostIsToldOnceOnTheAudioThreadWhenTheTailBecomesAnother)
{
    const auto block = [] (std::vector<Change> changes) { return [changes] (TailRig& r) { r.block (changes); }; };
    const auto flush = [] (std::vector<Change> changes) { return [changes] (TailRig& r) { r.flush (changes); }; };

    const TailStep steps[] {
        { "a block at the defaults", block ({}), false, 0.5, false },
        { "Decay turned up", block ({ { 100, decayId, 0.9 } }), true, 0.9, false },
        { "the next block, nothing changed", block ({}), false, 0.9, false },
        { "Decay sent again at its value", block ({ { 0, decayId, 0.9 } }), false, 0.9, false },
        { "Decay moved by less than its grid", block ({ { 0, decayId, 0.9002 } }), false, 0.9, false },
        { "Tone and Level moved", block ({ { 0, toneId, 0.1 }, { 10, levelId, 0.9 } }), false, 0.9, false },
        { "Decay moved twice in one block", block ({ { 10, decayId, 0.3 }, { 200, decayId, 0.6 } }), true, 0.6, false },
        { "Decay moved and back in one block", block ({ { 10, decayId, 0.2 }, { 200, decayId, 0.6 } }), false, 0.6, false },
        { "the footswitch down: the tail ends", block ({ { 0, bypassId, 1.0 } }), true, 0.6, true },
        { "Decay moved while bypassed", block ({ { 0, decayId, 0.25 } }), false, 0.25, true },
        { "the footswitch up again", block ({ { 5, bypassId, 0.0 } }), true, 0.25, false },
        { "Decay turned down in a flush", flush ({ { 0, decayId, 0.05 } }), true, 0.05, false },
        { "a block after the flush", block ({}), false, 0.05, false },
        { "a restored state's Decay, taken at the next block",
          [] (TailRig& r)
          {
              const auto saved = createPedal()->saveState(); // a fresh pedal's: the defaults
              ASSERT_TRUE (saved.has_value());
              ASSERT_TRUE (r.plugin->loadState (saved->data(), saved->size()));
              r.block();
          },
          true, 0.5, false },
    };

    TailRig rig;
    ASSERT_NE (rig.plugin, nullptr);
    ASSERT_TRUE (rig.plugin->activate (sampleRate, 1, blockSize));
    ASSERT_TRUE (rig.plugin->startProcessing());
    ASSERT_EQ (rig.plugin->tail(), expectedTail (0.5, false));

    int told = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto timeBefore = rig.plugin->requests().lastTailChangeTime.load();
        step.act (rig);
        told += step.tellsHost ? 1 : 0;
        EXPECT_EQ (rig.plugin->requests().tailChanges.load(), told);
        EXPECT_EQ (rig.plugin->requests().tailChangesOnAudioThread.load(), told);
        EXPECT_EQ (rig.plugin->requests().lastTailChangeTime.load() != timeBefore, step.tellsHost) << "the last call is not this step's";
        EXPECT_EQ (rig.plugin->tail(), expectedTail (step.decay, step.bypassed));
    }
    EXPECT_GT (told, 0);
}

TEST (ClapTail, ChangesWhileInactiveAreLeftToTheHostsQuestionAtActivation)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);

    // Inactive, a flush comes on the main thread, where the host may not be
    // told; it asks for the tail once the plug-in is active.
    kr9clap::InputEvents events;
    kr9clap::OutputEvents output;
    events.addParamValue (0, decayId, 0.95);
    ASSERT_TRUE (plugin->flush (events, output));
    ASSERT_TRUE (plugin->activate (sampleRate, 1, blockSize));
    EXPECT_EQ (plugin->tail(), expectedTail (0.95, false));

    ASSERT_TRUE (plugin->startProcessing());
    kr9test::Stereo audio (2, std::vector<float> (blockSize, 0.0f));
    float* channels[] { audio[0].data(), audio[1].data() };
    for (int i = 0; i < 4; ++i)
        plugin->process (channels, channels, 2, blockSize, kr9clap::InputEvents(), output);
    EXPECT_EQ (plugin->requests().tailChanges.load(), 0) << "told of a tail the host was given at activation";
}
