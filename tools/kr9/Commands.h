#pragma once

#include "CommandLine.h"

namespace kr9cli
{
// Each returns the exit status or throws Failure / UsageError.
int runInfo (const Options& options);
int runRender (const Options& options);
int runImpulse (const Options& options);
int runDemo (const Options& options);

constexpr double defaultSampleRate = 48000.0;
} // namespace kr9cli
