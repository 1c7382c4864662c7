#pragma once

#include "../common/StereoSignals.h"

#include <ClapPlugin.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The built .clap file through the project's own CLAP host, and renders
// through it next to the literal model's.
namespace kr9claptest
{
using kr9test::Controls;
using kr9test::Stereo;

inline const char* const pluginId = "com.quelmar-pedals.kr9-reverb";

// The parameter ids, the same numbers the VST3 version gives these controls.
inline constexpr clap_id decayId = 95459258, toneId = 3565938, levelId = 102865796, bypassId = 773352680;

// The module of the .clap file at `path` (UTF-8); fails the test when it
// cannot be opened.
std::shared_ptr<kr9clap::ClapModule> openModule (const std::string& path);

// The built file's module, opened once for the whole run.
std::shared_ptr<kr9clap::ClapModule> builtModule();

// A fresh instance of the pedal, from the built file or from `module`; fails
// the test when there is none.
std::unique_ptr<kr9clap::ClapPlugin> createPedal (kr9clap::HostOptions options = {});
std::unique_ptr<kr9clap::ClapPlugin> createPedalFrom (std::shared_ptr<kr9clap::ClapModule> module, kr9clap::HostOptions options = {});

// A host that leaves out some of what the plug-in can use.
struct SparseHost
{
    const char* name;
    bool timers, descriptors, callbacks;

    kr9clap::HostOptions options() const
    {
        kr9clap::HostOptions offered;
        offered.offerTimerSupport = timers;
        offered.offerPosixFdSupport = descriptors;
        offered.offerRequestCallback = callbacks;
        return offered;
    }
};

// A parameter value sent at an absolute sample of a render.
struct Change
{
    int sample;
    clap_id id;
    double value;
};

// Runs `signal` through an active plug-in in blocks of `blockSize`, starting
// processing if needed, each change sent as an event at its offset in its
// block. In place, or from separate input buffers. Then runs the host's
// main-thread work once, so the plug-in reports the values it took.
Stereo renderThroughClap (kr9clap::ClapPlugin& plugin, Stereo signal, int blockSize, const std::vector<Change>& changes = {},
                          bool inPlace = true);

// The literal model's render with the controls changed at exactly the
// changes' samples, each value as the plug-in holds it (clamped, snapped to
// its 0.001 grid, or for the switch on from one half).
Stereo literalRenderWithChanges (Stereo signal, double sampleRate, Controls controls, const std::vector<Change>& changes);

// A parameter's value as the plug-in reports it, in the single precision its
// audio code holds it in (NaN when the plug-in refuses the id).
float valueOf (const kr9clap::ClapPlugin& plugin, clap_id id);

// The raw value the plug-in's audio code gets for a plain value of one of
// its 0..1 controls.
float heldValue (clap_id id, double plain);
} // namespace kr9claptest
