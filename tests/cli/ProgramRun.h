#pragma once

#include "CliFixture.h"

#include <map>
#include <string>
#include <vector>

// How a program is started and waited for, as each platform does it: one
// implementation per platform, chosen by the build (ProgramRunPosix.cpp
// beside ProgramRunWindows.cpp).
namespace kr9clitest
{
// Runs `argv` (the program first, every word UTF-8) with nothing on its
// standard input and its standard output and error written to `out` and
// `err`; `environment` entries override the parent's. With a time limit, a
// run still going after it is killed and marked timedOut; with `killWhen`,
// it is killed once that says so, and marked killed. Fills in the exit code,
// timedOut and killed.
void runProgram (const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment, const juce::File& out,
                 const juce::File& err, double timeLimitSeconds, const std::function<bool()>& killWhen, RunResult& result);
} // namespace kr9clitest
