// Nanoseconds per channel-sample for the plain model, the per-sample engine
// call and the processor's block path, printed side by side at the end.
#include "LiteralModel.h"
#include "PluginProcessor.h"
#include "TestSignals.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
constexpr int stereo = 2;

void setChannelSampleRate (benchmark::State& state, int channels, int samplesPerIteration)
{
    // An inverted rate of (channel-samples x 1e-9) per second reads as nanoseconds each.
    state.counters["ns_per_channel_sample"] = benchmark::Counter (
        (double) channels * samplesPerIteration * 1.0e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Material
{
    std::vector<float> left, right;
};

// Noise at a playing level that stays below the clipper's knee, the same for
// every block size, so the figures compare like with like.
std::vector<float> quietNoise (int length, std::uint32_t seed)
{
    TestRandom random (seed);
    std::vector<float> signal ((std::size_t) length);
    for (auto& s : signal)
        s = random.bipolar() * 0.3f;
    return signal;
}

Material material (int length)
{
    return { quietNoise (length, 1), quietNoise (length, 2) };
}

void literalModel (benchmark::State& state)
{
    const int blockSize = 512;
    literal::Processor model;
    model.prepare (48000.0);
    const auto input = material (blockSize);
    std::vector<std::vector<float>> block (2);

    for (auto _ : state)
    {
        block[0] = input.left;
        block[1] = input.right;
        model.processBlock (block, 0.5f, 0.6f, 0.5f, 0.0f);
        benchmark::DoNotOptimize (block[0].data());
    }
    setChannelSampleRate (state, stereo, blockSize);
}

void channelPerSample (benchmark::State& state)
{
    const int blockSize = 512;
    Kr9Channel left, right;
    left.prepare (48000.0, 0);
    right.prepare (48000.0, 1);
    const auto input = material (blockSize);
    std::vector<float> outL ((size_t) blockSize), outR ((size_t) blockSize);

    for (auto _ : state)
    {
        for (int n = 0; n < blockSize; ++n)
            outL[(size_t) n] = left.process (input.left[(size_t) n], 0.5f, 0.6f, 0.5f, 48000.0f);
        for (int n = 0; n < blockSize; ++n)
            outR[(size_t) n] = right.process (input.right[(size_t) n], 0.5f, 0.6f, 0.5f, 48000.0f);
        benchmark::DoNotOptimize (outL.data());
        benchmark::DoNotOptimize (outR.data());
    }
    setChannelSampleRate (state, stereo, blockSize);
}

void fill (juce::AudioBuffer<float>& buffer, const Material& m)
{
    buffer.copyFrom (0, 0, m.left.data(), buffer.getNumSamples());
    buffer.copyFrom (1, 0, m.right.data(), buffer.getNumSamples());
}

void processBlock (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const int blockSize = (int) state.range (1);
    Kr9Processor processor;
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (stereo, blockSize);
    juce::MidiBuffer midi;
    const auto input = material (blockSize);

    for (auto _ : state)
    {
        // Refilling costs a copy, well under a tenth of a nanosecond per sample.
        fill (buffer, input);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
    }
    setChannelSampleRate (state, stereo, blockSize);
}

// Silence long after the input stopped: the network holds tiny values that
// would be subnormal without the denormal guard.
void silentTail (benchmark::State& state)
{
    const int blockSize = 512;
    Kr9Processor processor;
    processor.prepareToPlay (48000.0, blockSize);
    processor.parameters.getParameter ("decay")->setValueNotifyingHost (0.2f);
    juce::AudioBuffer<float> buffer (stereo, blockSize);
    juce::MidiBuffer midi;
    fill (buffer, material (blockSize));
    processor.processBlock (buffer, midi);
    for (int i = 0; i < 48000 * 40 / blockSize; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
    }
    setChannelSampleRate (state, stereo, blockSize);
}

// Collects each run's figure so the summary can put them side by side.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto found = run.counters.find ("ns_per_channel_sample");
            if (found != run.counters.end() && run.run_type == Run::RT_Iteration)
                figures[run.benchmark_name()] = found->second.value;
            else if (found != run.counters.end() && run.aggregate_name == "median")
                figures[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] = found->second.value;
        }
    }

    void printSummary() const
    {
        const auto literal = figures.find ("literalModel");
        std::printf ("\n%-32s %14s %18s\n", "benchmark", "ns/ch-sample", "literal / this");
        for (const auto& [name, ns] : figures)
        {
            if (literal != figures.end() && ns > 0.0)
                std::printf ("%-32s %14.3f %18.1f\n", name.c_str(), ns, literal->second / ns);
            else
                std::printf ("%-32s %14.3f %18s\n", name.c_str(), ns, "-");
        }
    }

private:
    std::map<std::string, double> figures;
};
} // namespace

BENCHMARK (literalModel);
BENCHMARK (channelPerSample);
BENCHMARK (processBlock)->ArgsProduct ({ { 44100, 48000, 96000 }, { 32, 512, 4096 } });
BENCHMARK (silentTail);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // KR9_KERNEL=sse2|avx|avx512 measures one vector kernel instead of the widest.
    if (const char* kernel = std::getenv ("KR9_KERNEL"))
    {
        const std::string name (kernel);
        Kr9Channel::selectKernel (name == "sse2" ? Kr9Channel::Kernel::sse2
                                  : name == "avx" ? Kr9Channel::Kernel::avx
                                                  : Kr9Channel::Kernel::avx512);
    }
    benchmark::Initialize (&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
