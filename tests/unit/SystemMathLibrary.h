#pragma once

#include <string>

// The system C library the tests run on, as far as the engine's own math
// cares: whether its tanhf is the classic one the pedal's curve was pinned to
// and its expf the one the smoothing coefficient was pinned with, whether its
// round rounds exactly (so the tests can hold the engine's to them), and its
// name for the tests' notes.
// One implementation per platform, chosen by the build.
struct SystemMathLibrary
{
    bool hasClassicTanh = false;
    bool hasGlibcExp = false;
    bool hasExactRound = false;
    std::string name;
};

SystemMathLibrary systemMathLibrary();
