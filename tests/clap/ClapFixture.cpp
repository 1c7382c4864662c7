/*
 * Loads the plug-in file, makes pedal instances and renders signals through them, and produces the
 * literal model's render to compare with. A test activates an instance from createPedal before
 * handing it to renderThroughClap, and gives literalRenderWithChanges the same signal and changes.
 * The plug-in gets fixed blocks with events inside them, while the model gets stretches cut where
 * the values change. heldValue gives the value both sides are expected to hold.
 */
#include "ClapFixture.h"

#include "../common/ControlValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kr9claptest
{
std::shared_ptr<kr9clap::ClapModule> openModule (const std::string& path)
{
    std::string error;
    auto opened = kr9clap::ClapModule::open (path, error);
    if (opened == nullptr)
        ADD_FAILURE() << error;
    return opened;
}

std::shared_ptr<kr9clap::ClapModule> builtModule()
{
    // A failed open is kept too: later calls return the same null without trying again, so only
    // the first caller's test shows the reason.
    static const auto module = openModule (KR9_CLAP_FILE);
    return module;
}

std::unique_ptr<kr9clap::ClapPlugin> createPedal (kr9clap::HostOptions options)
{
    return createPedalFrom (builtModule(), std::move (options));
}

std::unique_ptr<kr9clap::ClapPlugin> createPedalFrom (std::shared_ptr<kr9clap::ClapModule> module, kr9clap::HostOptions options)
{
    // Every rule the plug-in breaks in its calls to the host fails the test.
    if (! options.onRuleBroken)
        options.onRuleBroken = [] (const std::string& line) { ADD_FAILURE() << line; };
    std::string error;
    auto plugin = kr9clap::ClapPlugin::create (std::move (module), pluginId, error, std::move (options));
    if (plugin == nullptr)
        ADD_FAILURE() << error;
    return plugin;
}

Stereo renderThroughClap (kr9clap::ClapPlugin& plugin, Stereo signal, int blockSize, const std::vector<Change>& changes, bool inPlace)
{
    // Processing is left running at the end, so a second render on the same instance carries on
    // from the first.
    if (! plugin.isProcessing())
    {
        EXPECT_TRUE (plugin.startProcessing());
    }

    const auto numChannels = signal.size();
    const int total = signal.empty() ? 0 : (int) signal[0].size();
    Stereo input (numChannels, std::vector<float> ((size_t) blockSize));
    kr9clap::InputEvents events;
    kr9clap::OutputEvents output;

    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min (blockSize, total - start);
        events.clear();
        output.clear();
        // With blocks of 512, a change at sample 1535 goes into the block that starts at 1024, at
        // offset 511. Nothing is sorted here, so list changes that share a block by sample.
        for (const auto& change : changes)
            if (change.sample >= start && change.sample < start + length)
                events.addParamValue ((uint32_t) (change.sample - start), change.id, change.value);

        std::vector<float*> out, in;
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            out.push_back (signal[ch].data() + start);
            std::copy_n (out.back(), length, input[ch].data());
            in.push_back (inPlace ? out.back() : input[ch].data());
        }

        const auto status = plugin.process (in.data(), out.data(), (uint32_t) numChannels, (uint32_t) length, events, output);
        EXPECT_TRUE (status == CLAP_PROCESS_CONTINUE || status == CLAP_PROCESS_SLEEP) << "status " << status << " at sample " << start;
    }
    // The values the audio thread took reach the main thread's side through
    // the callback the plug-in asks for.
    plugin.pump();
    return signal;
}

float valueOf (const kr9clap::ClapPlugin& plugin, clap_id id)
{
    const auto value = plugin.paramValue (id);
    // NaN compares equal to nothing, so a refused id fails an EXPECT_EQ against whatever value was
    // expected.
    return value.has_value() ? (float) *value : std::numeric_limits<float>::quiet_NaN();
}

float heldValue (clap_id id, double plain)
{
    // std::clamp would let NaN through, since comparisons with it are false.
    const auto clamped = std::isnan (plain) ? 0.0 : std::clamp (plain, 0.0, 1.0);
    if (id == bypassId)
        return clamped >= 0.5 ? 1.0f : 0.0f;
    return kr9test::rawValueFor ((float) clamped);
}

namespace
{
void apply (Controls& controls, const Change& change)
{
    const auto value = heldValue (change.id, change.value);
    switch (change.id)
    {
        case decayId: controls.decay = value; break;
        case toneId: controls.tone = value; break;
        case levelId: controls.level = value; break;
        case bypassId: controls.bypass = value; break;
        default: break;
    }
}
} // namespace

Stereo literalRenderWithChanges (Stereo signal, double sampleRate, Controls controls, const std::vector<Change>& changes)
{
    auto ordered = changes;
    // Stable, so of two changes to one parameter at the same sample the later in the list still
    // wins.
    std::stable_sort (ordered.begin(), ordered.end(), [] (const Change& a, const Change& b) { return a.sample < b.sample; });

    literal::Processor model;
    model.prepare (sampleRate);
    const int total = signal.empty() ? 0 : (int) signal[0].size();
    size_t next = 0;

    for (int start = 0; start < total;)
    {
        while (next < ordered.size() && ordered[next].sample <= start)
            apply (controls, ordered[next++]);
        // Changes due by start are already applied, so the next one lies beyond it and the loop
        // moves forward. Changes at 100 and 700 in 2048 samples give stretches 0 to 100, 100 to
        // 700 and 700 to 2048, all through one model so its tail carries over.
        const int end = next < ordered.size() ? std::min (total, ordered[next].sample) : total;

        Stereo stretch;
        for (const auto& channel : signal)
            stretch.emplace_back (channel.begin() + start, channel.begin() + end);
        model.processBlock (stretch, controls.decay, controls.tone, controls.level, controls.bypass);
        for (size_t ch = 0; ch < signal.size(); ++ch)
            std::copy (stretch[ch].begin(), stretch[ch].end(), signal[ch].begin() + start);
        start = end;
    }
    return signal;
}
} // namespace kr9claptest
