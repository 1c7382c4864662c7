/*
 * Prints a report on the plug-in: its identity, buses, layouts, parameters and factory presets,
 * and the installed copies when no bundle was named. runInfo loads one instance, tries layouts on
 * it while it is released, then prepares it in stereo and builds the text with the helpers. The
 * text reaches standard output in one piece at the end, so a failure on the way leaves no partial
 * report.
 */
#include "Commands.h"
#include "Errors.h"
#include "HostedPedal.h"
#include "PresetOption.h"

#include <PluginControls.h>

#include <iostream>

namespace kr9cli
{
namespace
{
juce::String layoutName (const juce::AudioChannelSet& set)
{
    if (set == juce::AudioChannelSet::mono())
        return "mono";
    if (set == juce::AudioChannelSet::stereo())
        return "stereo";
    return set.getDescription();
}

// Tries each pairing of the three candidates as one input and one output bus, nine in all. A pair
// of equals is listed by one name, such as "stereo"; a mixed pair reads "mono in, stereo out". The
// instance must be released before the call.
juce::String acceptedLayouts (juce::AudioPluginInstance& instance)
{
    const juce::AudioChannelSet candidates[] { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(),
                                               juce::AudioChannelSet::create5point1() };
    juce::StringArray accepted;

    for (const auto& in : candidates)
        for (const auto& out : candidates)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (in);
            layout.outputBuses.add (out);

            if (instance.checkBusesLayoutSupported (layout))
                accepted.add (in == out ? layoutName (in) : layoutName (in) + " in, " + layoutName (out) + " out");
        }

    // This text names the candidates, so it has to change along with the array above.
    return accepted.isEmpty() ? juce::String ("none of mono, stereo, 5.1") : accepted.joinIntoString (", ");
}

// The layout shown is the bus's default, not the stereo one that runInfo has prepared by the time
// it calls this.
juce::String busSummary (juce::AudioPluginInstance& instance, bool isInput)
{
    juce::StringArray buses;

    for (int i = 0; i < instance.getBusCount (isInput); ++i)
        if (auto* bus = instance.getBus (isInput, i))
            buses.add ("\"" + bus->getName() + "\" (" + layoutName (bus->getDefaultLayout()) + " by default)");

    return buses.isEmpty() ? juce::String ("none") : buses.joinIntoString (", ");
}

juce::String describeParameter (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& parameter)
{
    const int steps = parameter.getNumSteps();
    const bool isSwitch = steps == 2;
    // Parameter values are normalised, so 0 and 1 give the texts at the two ends of the range,
    // whatever its real units.
    const auto text = [&] (float value) { return parameter.getText (value, 32) + parameter.getLabel(); };

    juce::String line;
    // The index counts from 0 and the list from 1. Padding keeps the columns aligned as long as
    // the names and texts fit their widths.
    line << juce::String (parameter.getParameterIndex() + 1).paddedLeft (' ', 3) << "  "
         << parameter.getName (64).paddedRight (' ', 8) << "  ";

    // A switch shows both its states with a bar between them, other parameters their range. JUCE
    // reports 0x7fffffff steps for a parameter without discrete ones, so that number, like zero or
    // less, reads as "continuous", while 5 gives "5 steps".
    if (isSwitch)
        line << (text (0.0f) + " | " + text (1.0f)).paddedRight (' ', 16) << "  default " << text (parameter.getDefaultValue()).paddedRight (' ', 6)
             << "  switch";
    else
        line << (text (0.0f) + " .. " + text (1.0f)).paddedRight (' ', 16) << "  default " << text (parameter.getDefaultValue()).paddedRight (' ', 6)
             << "  " << (steps > 0 && steps < 0x7fffffff ? juce::String (steps) + " steps" : juce::String ("continuous"));

    // Compares addresses, so an instance without a bypass parameter, which gives null, matches
    // nothing.
    if (&parameter == instance.getBypassParameter())
        line << ", the host's bypass";

    if (! parameter.isAutomatable())
        line << ", not automatable";

    return line;
}

// Every installed copy, and which of each format hosts load: a second copy of
// a format is one that hosts either list twice or silently pass over.
juce::String installedCopiesText()
{
    const auto copies = kr9host::installedCopies();
    juce::String out;
    out << "installed copies (* the one hosts load):\n";

    if (copies.empty())
        out << "  none\n";

    // Formats with at least one copy that hosts do not load. Each is kept once, so two spare
    // copies of one format still give a single line of advice below.
    juce::StringArray doubled;

    for (const auto& copy : copies)
    {
        out << "  " << (copy.hostsLoadIt ? "* " : "  ") << copy.format.paddedRight (' ', 5)
            << (copy.version.isEmpty() ? juce::String ("unreadable") : copy.version).paddedRight (' ', 11) << copy.bundle.getFullPathName() << "\n";

        if (! copy.hostsLoadIt)
            doubled.addIfNotAlreadyThere (copy.format);
    }

    for (const auto& format : doubled)
        out << "more than one " << format << " copy: remove all but the one you want hosts to load\n";

    return out;
}
} // namespace

int runInfo (const Options& options)
{
    const auto bundle = chosenBundle (options);
    const double rate = defaultSampleRate;
    auto plugin = loadPedal (bundle, rate, 512);
    // Both references point into what plugin holds, so plugin must live until the text is built.
    auto& instance = *plugin->instance;
    const auto& description = plugin->description;

    // Layouts are negotiated while inactive; latency and tail are known once prepared.
    instance.releaseResources();
    const auto layouts = acceptedLayouts (instance);

    // Makes the released instance active again. This has to stay after the layout queries and
    // before the text, which reads latency and tail from it.
    if (! kr9host::prepareWithChannels (instance, 2, rate, 512, true))
        throw Failure ("the plug-in refuses stereo in and out");

    juce::String out;
    out << description.name << " " << description.version << " by " << description.manufacturerName << "\n"
        << "  bundle     " << bundle.getFullPathName() << "\n"
        << "  format     " << description.pluginFormatName << ", category " << description.category << ", id "
        << description.createIdentifierString() << "\n"
        << "  input      " << busSummary (instance, true) << "\n"
        << "  output     " << busSummary (instance, false) << "\n"
        << "  layouts    " << layouts << "\n"
        << "  MIDI       " << (instance.acceptsMidi() ? "in" : "no input") << ", " << (instance.producesMidi() ? "out" : "no output") << "\n"
        << "  editor     " << (instance.hasEditor() ? "yes" : "no") << "\n"
        << "  latency    " << instance.getLatencySamples() << " samples\n"
        << "  tail       " << juce::String (instance.getTailLengthSeconds(), 3) << " s at the default settings ("
        << juce::String ((int) rate) << " Hz)\n"
        << "parameters (" << instance.getParameters().size() << "):\n";

    for (auto* parameter : instance.getParameters())
        out << describeParameter (instance, *parameter) << "\n";

    out << "factory presets (kr9 render --preset NAME):\n" << factoryPresetsText();

    if (! bundleNamed (options))
        out << installedCopiesText();

    std::cout << out << std::flush;
    return exitOk;
}
} // namespace kr9cli
