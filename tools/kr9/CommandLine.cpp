#include "CommandLine.h"

#include "Errors.h"

#include <cmath>
#include <cstdlib>

namespace kr9cli
{
namespace
{
enum CommandBit
{
    info = 1,
    render = 2,
    impulse = 4,
    demo = 8
};

struct CommandSpec
{
    const char* name;
    int bit;
    int minPositionals, maxPositionals;
    const char* positionalNames;
};

constexpr CommandSpec commands[] {
    { "info", info, 0, 1, "[BUNDLE]" },
    { "render", render, 2, 2, "IN OUT" },
    { "impulse", impulse, 1, 1, "OUT.wav" },
    { "demo", demo, 1, 1, "OUT.wav" },
};

struct OptionSpec
{
    const char* name;
    bool takesValue;
    int commands;
};

constexpr int hosting = info | render | impulse;
constexpr int processing = render | impulse;

constexpr OptionSpec optionSpecs[] {
    { "--plugin", true, hosting },
    { "--decay", true, processing },
    { "--tone", true, processing },
    { "--level", true, processing },
    { "--bypass", false, processing },
    { "--block", true, processing },
    { "--tail", true, processing },
    { "--rate", true, impulse | demo },
    { "--plot", true, impulse },
    { "--seconds", true, demo },
};

[[noreturn]] void fail (const juce::String& message)
{
    throw UsageError (message.toStdString());
}

double parseNumber (const juce::String& option, const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);

    if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        fail (option + " needs a number, got '" + text + "'");

    return value;
}

float parseUnit (const juce::String& option, const juce::String& text)
{
    const double value = parseNumber (option, text);

    if (value < 0.0 || value > 1.0)
        fail (option + " must be between 0 and 1, got " + text);

    return (float) value;
}

void applyOption (Options& options, const juce::String& name, const juce::String& value)
{
    if (name == "--plugin")
        options.plugin = value;
    else if (name == "--decay")
        options.settings.decay = parseUnit (name, value);
    else if (name == "--tone")
        options.settings.tone = parseUnit (name, value);
    else if (name == "--level")
        options.settings.level = parseUnit (name, value);
    else if (name == "--bypass")
        options.settings.bypass = true;
    else if (name == "--block")
    {
        const double block = parseNumber (name, value);

        if (block != std::floor (block) || block < 1 || block > 65536)
            fail ("--block must be a whole number from 1 to 65536, got " + value);

        options.blockSize = (int) block;
    }
    else if (name == "--tail")
    {
        if (value.trim() == "auto")
            options.tailSeconds.reset();
        else
        {
            const double seconds = parseNumber (name, value);

            if (seconds < 0.0 || seconds > 3600.0)
                fail ("--tail must be 'auto' or seconds from 0 to 3600, got " + value);

            options.tailSeconds = seconds;
        }
    }
    else if (name == "--rate")
    {
        const double rate = parseNumber (name, value);

        if (rate < 8000.0 || rate > 768000.0)
            fail ("--rate must be from 8000 to 768000 Hz, got " + value);

        options.sampleRate = rate;
    }
    else if (name == "--plot")
        options.plot = value;
    else if (name == "--seconds")
    {
        const double seconds = parseNumber (name, value);

        if (seconds <= 0.0 || seconds > 3600.0)
            fail ("--seconds must be more than 0 and at most 3600, got " + value);

        options.demoSeconds = seconds;
    }
}
} // namespace

Options parseCommandLine (const juce::StringArray& arguments)
{
    Options options;

    if (arguments.isEmpty())
        fail ("no command given (try 'kr9 --help')");

    const auto& first = arguments[0];

    if (first == "--help" || first == "-h" || first == "help")
    {
        options.command = "help";
        return options;
    }

    const CommandSpec* command = nullptr;

    for (const auto& spec : commands)
        if (first == spec.name)
            command = &spec;

    if (command == nullptr)
        fail ("unknown command '" + first + "' (try 'kr9 --help')");

    options.command = command->name;

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (argument == "--help" || argument == "-h")
        {
            options.command = "help";
            return options;
        }

        if (argument == "--")
        {
            for (++i; i < arguments.size(); ++i)
                options.positionals.add (arguments[i]);
            break;
        }

        if (! argument.startsWith ("--") || argument.length() == 2)
        {
            options.positionals.add (argument);
            continue;
        }

        const auto name = argument.upToFirstOccurrenceOf ("=", false, false);
        const bool inlineValue = argument.containsChar ('=');
        const OptionSpec* option = nullptr;

        for (const auto& spec : optionSpecs)
            if (name == spec.name)
                option = &spec;

        if (option == nullptr || (option->commands & command->bit) == 0)
            fail ("kr9 " + options.command + " has no option " + name + " (try 'kr9 --help')");

        juce::String value;

        if (option->takesValue)
        {
            if (inlineValue)
                value = argument.fromFirstOccurrenceOf ("=", false, false);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                fail (name + " needs a value");
        }
        else if (inlineValue)
            fail (name + " takes no value");

        applyOption (options, name, value);
    }

    const int count = options.positionals.size();

    if (count < command->minPositionals || count > command->maxPositionals)
        fail ("usage: kr9 " + options.command + " " + command->positionalNames + " [options] (try 'kr9 --help')");

    if (options.command == "info" && count == 1 && options.plugin.has_value())
        fail ("give the bundle either as BUNDLE or with --plugin, not both");

    return options;
}

juce::String usageText()
{
    return R"(kr9: run audio through the KR-9 Reverb plug-in (VST3) from the command line.

Usage:
  kr9 --help
  kr9 info [BUNDLE]
  kr9 render IN OUT [--decay X] [--tone X] [--level X] [--bypass] [--block N] [--tail auto|SECONDS]
  kr9 impulse OUT.wav [--rate R] [--decay X] [--tone X] [--level X] [--bypass] [--block N] [--tail auto|SECONDS] [--plot OUT.png]
  kr9 demo OUT.wav [--rate R] [--seconds S]

Commands:
  info     What a host sees of the plug-in: identity, buses, parameters with
           their ranges, defaults and value texts, latency and tail.
  render   Process IN (WAV, AIFF, FLAC or Ogg Vorbis; mono or stereo) at its own
           sample rate and channel count, append the reverb tail and write OUT
           as a 32-bit float WAV. OUT appears only once it is complete.
  impulse  Capture the impulse response (stereo) into OUT.wav; with --plot,
           also draw its waveform and energy decay curve into a PNG.
  demo     Write a short dry stereo clip of plucked-string notes, made by kr9
           itself, to feed to render; --seconds repeats it to any length.

Options:
  --plugin PATH    The .vst3 bundle to load (default: ~/.vst3/KR-9 Reverb.vst3).
  --decay X        Decay, 0..1 (plug-in default 0.5).
  --tone X         Tone, 0..1 (plug-in default 0.6).
  --level X        Level of the reverb added to the dry signal, 0..1 (default 0.5).
  --bypass         Switch the pedal's bypass on: the audio passes untouched.
  --block N        Samples per processing block, 1..65536 (default 512).
  --tail T         Silence processed after the input to let the reverb ring out:
                   'auto' (default) uses the tail the plug-in reports for the
                   chosen decay; a number gives seconds.
  --rate R         Sample rate in Hz for impulse and demo (default 48000).
  --plot OUT.png   Write the impulse plot (waveform and energy decay) as PNG.
  --seconds S      Length of the demo clip in seconds (default: one 5 s phrase).

Values are in their natural 0..1 range; the plug-in rounds them to steps of 0.001.
Exit status: 0 done, 1 the work failed (files, plug-in), 2 bad command line.
)";
}

juce::File resolvePath (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}
} // namespace kr9cli
