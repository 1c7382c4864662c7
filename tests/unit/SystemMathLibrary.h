#pragma once

#include <string>

// The system C library the tests run on, as far as the clipper's curve cares:
// whether its tanhf is the classic one the pedal's curve was pinned to (so
// the tests can hold the literal model to it too), and its name for the
// tests' notes. One implementation per platform, chosen by the build.
struct SystemMathLibrary
{
    bool hasClassicTanh = false;
    std::string name;
};

SystemMathLibrary systemMathLibrary();
