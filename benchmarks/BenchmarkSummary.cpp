/*
 * Turns benchmark timings into nanoseconds per channel-sample and prints them as one table after
 * the runs. Each benchmark attaches a counter through setChannelSampleRate; the reporter picks
 * that counter out of the finished runs and files it by benchmark name. printSummary then looks
 * the names up, so it belongs after the last report, and a name used there must match the
 * registered one exactly.
 */
#include "BenchmarkSummary.h"

#include "BenchmarkSignals.h"
#include "Kr9Channel.h"

#include <algorithm>
#include <cstdio>

namespace kr9bench
{
namespace
{
// Written by setChannelSampleRate and looked up by ReportRuns, which passes over runs without it.
const char* const counterName = "ns_per_channel_sample";

const char* kernelName (Kr9Channel::Kernel kernel)
{
    switch (kernel)
    {
        case Kr9Channel::Kernel::sse2: return "SSE2";
        case Kr9Channel::Kernel::avx: return "AVX";
        case Kr9Channel::Kernel::avx512: return "AVX-512";
        case Kr9Channel::Kernel::neon: return "NEON";
    }
    // There is no default case, so a compiler can warn when a new kernel is not named above.
    return "?";
}
} // namespace

void setChannelSampleRate (benchmark::State& state, int samplesPerIteration)
{
    // An inverted rate of (channel-samples x 1e-9) per second reads as nanoseconds each.
    state.counters[counterName] = benchmark::Counter ((double) numChannels * samplesPerIteration * 1.0e-9,
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

namespace
{
// Whether a run ended in an error or a skip, and so has no figure: Google
// Benchmark 1.8 (Debian 13) replaced the run's error flag with a skip state.
template <typename AnyRun>
auto hasNoFigure (const AnyRun& run, int) -> decltype (run.skipped, bool())
{
    // The value-initialised enumerator is zero, the library's "not skipped".
    return run.skipped != decltype (run.skipped) {};
}

// The fallback for a run type without a skipped member. The caller passes 0, an int, so the
// overload above wins whenever its return type compiles.
template <typename AnyRun>
bool hasNoFigure (const AnyRun& run, long)
{
    return run.error_occurred;
}
} // namespace

void SummaryReporter::ReportRuns (const std::vector<Run>& runs)
{
    // Keeps the usual console output; the figures are collected beside it.
    ConsoleReporter::ReportRuns (runs);
    for (const auto& run : runs)
    {
        const auto found = run.counters.find (counterName);
        if (found == run.counters.end() || hasNoFigure (run, 0))
            continue;
        // Joins only the function name and arguments, as "engine/quiet" and "512" to
        // "engine/quiet/512", leaving out suffixes such as the repetition count that would defeat
        // the lookup.
        const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
        // A benchmark run once gives its figure directly. With repetitions the single runs are
        // passed over and the median is kept.
        if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
            figures[name] = found->second.value;
        else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            figures[name] = found->second.value;
    }
}

double SummaryReporter::figure (const std::string& name) const
{
    // 0 stands for a missing figure, which the ratios test for before dividing.
    const auto found = figures.find (name);
    return found == figures.end() ? 0.0 : found->second;
}

void SummaryReporter::printSummary() const
{
    // Figures missing from a filtered run print as "-".
    auto cell = [] (double v, const char* format) {
        // Each call takes the next of ten buffers, because one printf holds the text of several
        // cells at once. The widest row uses eight; more than ten in one call would overwrite the
        // first.
        static char text[10][32];
        static int next = 0;
        char* out = text[next++ % 10];
        if (v > 0.0)
            std::snprintf (out, 32, format, v);
        else
            std::snprintf (out, 32, "-");
        return out;
    };

    // The baseline of the last column: an engine figure of 1.2 against 1.0 here prints 1.200.
    const double quiet512 = figure ("engine/quiet/512");
    std::printf ("\nns per channel-sample, 48 kHz stereo, default controls, the engine's %s kernel\n",
                 kernelName (Kr9Channel::activeKernel()));
    std::printf ("%-8s %6s %9s %9s %9s %9s %9s %9s %11s %11s\n", "signal", "block", "engine", "bundle", "clap", "bypassed",
                 "refill", "literal", "lit/engine", "vs quiet512");
    for (const char* signal : { "quiet", "loud", "phrase", "idle" })
        for (const char* block : { "512", "64", "32" })
        {
            const std::string s = signal, b = block;
            const double engine = figure ("engine/" + s + "/" + b);
            // The literal model is timed at 512 only: its ratio belongs to that row alone.
            const double literal = b == "512" ? figure ("literal/" + s + "/512") : 0.0;
            // Bypassed and refill are looked up for the quiet signal only, so the other rows show
            // "-" there.
            std::printf ("%-8s %6s %9s %9s %9s %9s %9s %9s %11s %11s\n", signal, block, cell (engine, "%.3f"),
                         cell (figure ("bundle/" + s + "/" + b), "%.3f"),
                         cell (figure ("clap/" + s + "/" + b), "%.3f"),
                         cell (s == "quiet" ? figure ("bypassed/quiet/" + b) : 0.0, "%.3f"),
                         cell (s == "quiet" ? figure ("refill/quiet/" + b) : 0.0, "%.3f"),
                         cell (literal, "%.2f"),
                         cell (engine > 0.0 && literal > 0.0 ? literal / engine : 0.0, "%.1f"),
                         cell (engine > 0.0 && quiet512 > 0.0 ? engine / quiet512 : 0.0, "%.3f"));
        }

    const double recurrence = figure ("floor/recurrence/512"), lines = figure ("floor/lines/512");
    const double chained = figure ("floor/chained/512"), vector = figure ("floor/vector/512");
    // The highest floor is the tightest bound. Missing floors count as 0 and cannot win: with 0.4,
    // 0.6, 1.0 and 0.8, a quiet engine at 1.5 prints 1.50.
    const double highest = std::max ({ recurrence, lines, chained, vector });
    std::printf ("\nfloors at 512: the recurrence alone %s, the line traffic alone %s, the two chained %s,"
                 " the vector operations alone %s; quiet engine / the highest %s\n",
                 cell (recurrence, "%.3f"), cell (lines, "%.3f"), cell (chained, "%.3f"), cell (vector, "%.3f"),
                 cell (quiet512 > 0.0 && highest > 0.0 ? quiet512 / highest : 0.0, "%.2f"));
}
} // namespace kr9bench
