#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace kr9bench
{
// Sets the figure the summary reads: nanoseconds per channel-sample, for a
// stereo run of samplesPerIteration samples per iteration.
void setChannelSampleRate (benchmark::State& state, int samplesPerIteration);

// Collects each benchmark's figure (the median where repetitions ran) and
// prints them side by side: per signal and block size, the engine, the
// bundle, the bypassed bundle and the refill of the block they all include,
// and the ratios the targets are set in; then the floors under the engine.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override;
    void printSummary() const;

private:
    double figure (const std::string& name) const;
    std::map<std::string, double> figures;
};
} // namespace kr9bench
