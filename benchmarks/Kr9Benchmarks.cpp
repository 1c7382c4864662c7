// Nanoseconds per channel-sample for the literal model, the engine alone and
// the built VST3 bundle in an in-process host (and the same host with the
// pedal bypassed: the host and wrapper's own share), on the signals users
// play, at the block sizes they play with; and the floors under the engine's
// figure (BenchmarkFloors.h). A summary closes the output.
#include "BenchmarkFloors.h"
#include "BenchmarkSignals.h"
#include "BenchmarkSummary.h"
#include "FlushSubnormals.h"
#include "Kr9Channel.h"
#include "LiteralModel.h"
#include "PluginControls.h"
#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
using kr9bench::setChannelSampleRate;
using kr9bench::numChannels;
using kr9bench::Signal;
// Long enough at default controls for the tail to decay to exact zeros.
constexpr int tailSeconds = 60;

// Steps through a looped signal a block at a time.
struct Cursor
{
    // Held by reference, so the signal must outlive the cursor.
    const Signal& signal;
    std::size_t position = 0;

    // Fills a whole block, wrapping as often as needed. With a length of 1000, position 900 and a
    // block of 512, it copies 100 samples, returns to 0, copies 412 and stops at position 412. The
    // length is taken from the left channel, so the right must be at least as long, and the signal
    // must not be empty or the loop would make no progress.
    void copyBlock (float* left, float* right, int blockSize)
    {
        const std::size_t length = signal.left.size();
        for (std::size_t done = 0; done < (std::size_t) blockSize;)
        {
            const std::size_t n = std::min ((std::size_t) blockSize - done, length - position);
            std::copy_n (signal.left.data() + position, n, left + done);
            std::copy_n (signal.right.data() + position, n, right + done);
            done += n;
            position = position + n == length ? 0 : position + n;
        }
    }
};

// Subnormals flushed, as the processor sets them for every block.
using FlushDenormals = literal::FlushSubnormals;

// The block size is fixed to match the 512 in the registered name; no argument is registered, so
// state.range must not be read here.
void literalModel (benchmark::State& state, const Signal* signal)
{
    const int blockSize = 512;
    literal::Processor model;
    model.prepare (kr9bench::sampleRate);
    std::vector<std::vector<float>> block (2, std::vector<float> ((std::size_t) blockSize));
    Cursor cursor { *signal };

    for (auto _ : state)
    {
        // The model overwrites its block in place, so the input is copied in again on each
        // iteration. That copy is part of the timed figure.
        cursor.copyBlock (block[0].data(), block[1].data(), blockSize);
        model.processBlock (block, 0.5f, 0.6f, 0.5f, 0.0f);
        benchmark::DoNotOptimize (block[0].data());
    }
    setChannelSampleRate (state, blockSize);
}

void engine (benchmark::State& state, const Signal* signal)
{
    const int blockSize = (int) state.range (0);
    const float rate = (float) kr9bench::sampleRate;
    // Covers the warm-up as well as the timed loop. Without flushing, a decaying tail could linger
    // in subnormals instead of reaching exact zeros.
    const FlushDenormals flush;
    Kr9Channel left, right;
    left.prepare (kr9bench::sampleRate, 0);
    right.prepare (kr9bench::sampleRate, 1);
    std::vector<float> l ((std::size_t) blockSize), r ((std::size_t) blockSize);
    Cursor cursor { *signal };

    // Shared by warm-up and timing, so both run with the same control values and the same channel
    // state.
    auto process = [&] { Kr9Channel::processPair (left, l.data(), right, r.data(), blockSize, 0.5f, 0.6f, 0.5f, rate); };
    if (kr9bench::isSilence (*signal))
    {
        // Sound first, then silence until the tail has died away.
        const auto sound = kr9bench::makeSignals();
        // The first signal is the quiet noise; a single block of it excites the reverb. The local
        // vector must stay alive while this cursor reads from it.
        Cursor noise { sound[0] };
        noise.copyBlock (l.data(), r.data(), blockSize);
        process();
        // Runs 60 x 48000 = 2,880,000 samples of silence before timing starts, which is 5625
        // blocks at 512 or 90,000 at 32.
        for (int n = 0; n < tailSeconds * 48000; n += blockSize)
        {
            cursor.copyBlock (l.data(), r.data(), blockSize);
            process();
        }
    }

    for (auto _ : state)
    {
        cursor.copyBlock (l.data(), r.data(), blockSize);
        process();
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
    }
    setChannelSampleRate (state, blockSize);
}

// The refill alone, which every engine and bundle figure includes.
void refill (benchmark::State& state, const Signal* signal)
{
    const int blockSize = (int) state.range (0);
    std::vector<float> l ((std::size_t) blockSize), r ((std::size_t) blockSize);
    Cursor cursor { *signal };
    for (auto _ : state)
    {
        cursor.copyBlock (l.data(), r.data(), blockSize);
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
        // Nothing reads the copied samples here, so the compiler is told that memory may be
        // observed and must keep the writes.
        benchmark::ClobberMemory();
    }
    setChannelSampleRate (state, blockSize);
}

// Climbs from the module binary through its architecture folder and Contents to the bundle's root
// directory, which is what a VST3 host loads.
juce::File builtBundle() { return juce::File (KR9_MODULE_BINARY).getParentDirectory().getParentDirectory().getParentDirectory(); }

// The VST3 bundle, or the CLAP file through the project's own CLAP host.
enum class Format { vst3, clap };

void bundle (benchmark::State& state, const Signal* signal, bool bypassed, Format format)
{
    const int blockSize = (int) state.range (0);
    juce::String error;
    const auto file = format == Format::vst3 ? builtBundle() : juce::File (KR9_CLAP_FILE);
    auto loaded = kr9host::loadBundle (file, kr9bench::sampleRate, blockSize, error);
    if (loaded == nullptr)
    {
        // A failed load marks the benchmark as skipped and leaves before the timed loop. The
        // reporter then records no figure and the summary prints a dash.
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    auto& plugin = *loaded->instance;
    // Prepared with the same rate and block size that the buffer and the loop below use.
    kr9host::prepareWithChannels (plugin, numChannels, kr9bench::sampleRate, blockSize, false);
    if (bypassed)
        kr9host::setParameter (plugin, "Bypass", 1.0f);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    Cursor cursor { *signal };
    // Refill and processing are one step because the plug-in works in place on the buffer.
    auto process = [&]
    {
        cursor.copyBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        plugin.processBlock (buffer, midi);
    };
    // Runs the same minute of silence through the plug-in before timing, so start-up work does not
    // count towards the idle figure.
    if (kr9bench::isSilence (*signal))
        for (int n = 0; n < tailSeconds * 48000; n += blockSize)
            process();

    for (auto _ : state)
    {
        process();
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
    }
    setChannelSampleRate (state, blockSize);
    plugin.releaseResources();
}

// Registration stores pointers into the vector, so it must outlive the run and must not be resized
// in between. The names here have to match the keys the summary looks up; the Arg values supply
// their last part, as in "clap/loud/64".
void registerAll (const std::vector<Signal>& signals)
{
    for (const auto& s : signals)
    {
        const std::string name = s.name;
        benchmark::RegisterBenchmark (("literal/" + name + "/512").c_str(), literalModel, &s);
        benchmark::RegisterBenchmark (("engine/" + name).c_str(), engine, &s)->Arg (32)->Arg (64)->Arg (512);
        benchmark::RegisterBenchmark (("bundle/" + name).c_str(), bundle, &s, false, Format::vst3)->Arg (32)->Arg (64)->Arg (512);
        benchmark::RegisterBenchmark (("clap/" + name).c_str(), bundle, &s, false, Format::clap)->Arg (32)->Arg (64)->Arg (512);
    }
    // Entry 0 has to be the quiet signal, as the fixed names say.
    benchmark::RegisterBenchmark ("bypassed/quiet", bundle, &signals[0], true, Format::vst3)->Arg (32)->Arg (64)->Arg (512);
    benchmark::RegisterBenchmark ("refill/quiet", refill, &signals[0])->Arg (32)->Arg (64)->Arg (512);
    benchmark::RegisterBenchmark ("floor/recurrence/512", kr9bench::recurrenceFloor);
    benchmark::RegisterBenchmark ("floor/lines/512", kr9bench::lineTrafficFloor);
    benchmark::RegisterBenchmark ("floor/chained/512", kr9bench::chainedTrafficFloor);
    benchmark::RegisterBenchmark ("floor/vector/512", kr9bench::vectorWorkFloor);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // KR9_KERNEL=sse2|avx|avx512 measures one vector kernel instead of the
    // widest (x86-64; AArch64 has the one, neon).
    if (const char* kernel = std::getenv ("KR9_KERNEL"))
    {
        const std::string name (kernel);
        Kr9Channel::selectKernel (name == "sse2"  ? Kr9Channel::Kernel::sse2
                                  : name == "avx" ? Kr9Channel::Kernel::avx
                                  : name == "neon" ? Kr9Channel::Kernel::neon
                                                   : Kr9Channel::Kernel::avx512);
    }

    const auto signals = kr9bench::makeSignals();
    registerAll (signals);
    benchmark::Initialize (&argc, argv);
    kr9bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
